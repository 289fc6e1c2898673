#pragma once
// One device batch of an I/Q source model in this process, driven through the hook servers with the
// fake host installed, and the few readings the tests take from what the host received.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "support/batch_driver.hpp"
#include "support/fake_host.hpp"
#include "support/in_process_hooks.hpp"

namespace korvi_test {

inline constexpr double not_given = 1.7976931348623157e308;

template <class M>
struct model_under_test {
    model_under_test() {
        host.install(driver.batch, in_process_hooks().set_host_callback);
        card = driver.add_model();
        if (card == KORVI_NONE) throw std::runtime_error("the model card was rejected");
    }

    fake_host host;
    korvi::device_batch<M> batch;
    batch_driver driver{in_process_hooks(), static_cast<korvi::device_batch_base*>(&batch)};
    uint32_t card = KORVI_NONE;

    uint32_t commit(const settings& parameters, const char* name = nullptr) {
        return driver.add_instance(card, parameters, name);
    }

    // The host instance of the one accepted commit.
    const host_instance& source() const {
        if (host.instances.size() != 1) throw std::runtime_error("expected exactly one host instance");
        return *host.instances.front();
    }

    const std::vector<double>& table(const char* name) const {
        const parameter_call* call = source().find(name);
        if (call == nullptr) throw std::runtime_error(std::string("no parameter ") + name);
        return call->vector;
    }
};

// A commit that must be rejected before synthesis: no answer, no host instance, and the messages it
// issued, all at severity 4.
template <class M>
std::vector<std::string> rejected_messages(model_under_test<M>& model, const settings& parameters,
                                           const char* name = nullptr) {
    EXPECT_EQ(model.commit(parameters, name), KORVI_NONE);
    EXPECT_TRUE(model.host.source_calls.empty()) << "callback 3 was called";
    EXPECT_EQ(model.host.texts(4).size(), model.host.messages.size()) << "a message below severity 4";
    return model.host.texts();
}

// The classic C-runtime sequence, written out independently of the library: state × 214013 +
// 2531011, bits 16 to 30 of each state, modulo M.
inline std::vector<uint32_t> crt_indices(uint32_t state, size_t count, uint32_t alphabet_size) {
    std::vector<uint32_t> indices;
    for (size_t s = 0; s < count; ++s) {
        state = state * 214013u + 2531011u;
        indices.push_back(((state >> 16) & 0x7fffu) % alphabet_size);
    }
    return indices;
}

// std::cout redirected for the life of the object: the bit file's echo and repetition trace.
class captured_stdout {
public:
    captured_stdout() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
    ~captured_stdout() { std::cout.rdbuf(previous_); }
    captured_stdout(const captured_stdout&) = delete;
    captured_stdout& operator=(const captured_stdout&) = delete;

    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

}  // namespace korvi_test
