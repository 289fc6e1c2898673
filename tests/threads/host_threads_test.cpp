// Host threads, each with batches of its own, through the loaded library: create, install, add
// cards and instances, commit, break down, evaluate, read back and destroy, all at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "control_law.hpp"
#include "support/batch_driver.hpp"
#include "support/loaded_library.hpp"
#include "support/svpwm_frames.hpp"
#include "support/threadsafe_host.hpp"

namespace korvi_test {
namespace {

namespace host = threadsafe_host;

// A batch of one model with the thread-safe host installed, destroyed with the object.
class own_batch {
public:
    explicit own_batch(const char* model) : handle(library().get_device_batch(model)), driver(library_hooks(), handle) {
        if (handle == nullptr) throw std::runtime_error(std::string("no batch of ") + model);
        host::install(handle, library_hooks().set_host_callback);
    }
    ~own_batch() { library().destroy_device_batch(handle); }
    own_batch(const own_batch&) = delete;
    own_batch& operator=(const own_batch&) = delete;

    void* handle;
    batch_driver driver;
};

void install_messages_once() {
    void* any = library().get_device_batch("svpwm");
    host::install_process_wide(any, library_hooks().set_host_callback);
    library().destroy_device_batch(any);
}

const std::vector<svpwm_member> svpwm_inputs_of_every_sector = svpwm_varied_members(6);

// The six gate levels of each svpwm member through the full routine, for three members of one run.
std::vector<double> svpwm_gates() {
    own_batch svpwm("svpwm");
    const uint32_t card = svpwm.driver.add_model();
    for (int i = 0; i < 6; ++i)
        if (svpwm.driver.add_instance(card, {{"vout_mag", 15.0}, {"pwm_freq", 5e3}, {"dead_time_igbt", 1e-6}},
                                      ("XS" + std::to_string(i)).c_str()) == KORVI_NONE)
            return {};
    svpwm.driver.break_down();
    svpwm_single_point frame(svpwm_inputs_of_every_sector);
    frame.evaluate(svpwm.driver.routine(KORVI_EVAL_SINGLE_TIME_DOMAIN), svpwm.handle);
    if (svpwm.driver.request_output(2) != 1) return {};
    frame.evaluate(svpwm.driver.routine(KORVI_EVAL_TIME_DOMAIN_OUTPUT), svpwm.handle);
    std::vector<double> gates = frame.stamps[KORVI_STAMP_UNKNOWN_DERIVATIVES];
    gates.insert(gates.end(), frame.outputs.begin(), frame.outputs.begin() + svpwm_outputs);
    return gates;
}

// One I/Q instance, committed, its text parameter read back; answers the text or "" on a refusal.
std::string iq_commit(const char* model, double seed) {
    own_batch source(model);
    const uint32_t card = source.driver.add_model();
    const uint32_t id = source.driver.add_instance(card, {{"Fb", 1e5}, {"seed", seed}, {"fundname", model}}, "XQ");
    if (id == KORVI_NONE) return "";
    source.driver.break_down();
    return source.driver.text(id, "fundname");
}

TEST(HostThreads, EveryThreadWorksItsOwnBatches) {
    install_messages_once();
    const std::vector<double> reference = svpwm_gates();
    ASSERT_FALSE(reference.empty());
    const char* iq_models[] = {"psk_iq_source", "qam_iq_source", "cpm_iq_source"};
    host::counters& c = host::counted();
    const long created_before = c.created_sources;

    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 4u, 8u);
    constexpr int rounds = 6;
    std::latch start(threads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < rounds; ++round) {
                if (library().num_models_supported() != 4 || std::string(library().model_name(3)) != "svpwm") ++wrong;
                for (const char* model : iq_models)
                    if (iq_commit(model, 10.0 * t + round) != model) ++wrong;
                if (svpwm_gates() != reference) ++wrong;
            }
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(c.errors.load(), 0);
    EXPECT_EQ(c.created_sources - created_before, static_cast<long>(threads) * rounds * 3);
    EXPECT_EQ(c.committed_sources.load(), c.created_sources.load());
}

}  // namespace
}  // namespace korvi_test
