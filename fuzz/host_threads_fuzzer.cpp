// A multi-threaded, re-entering host: up to four host threads at once, each driving batches of its
// own through a stream of operations (create, commit, break down, evaluate, read back, destroy),
// while the message sink now and then calls back into the library on a side batch of the emitting
// thread. A race that corrupts the batch set or a reader's answer crashes here; a message path that
// cannot be re-entered hangs (libFuzzer's -timeout reports it).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_bytes.hpp"
#include "korvi_models.h"
#include "support/batch_driver.hpp"
#include "support/hook_table.hpp"
#include "support/svpwm_frames.hpp"
#include "support/threadsafe_host.hpp"

namespace korvi_fuzz {
namespace {

namespace host = korvi_test::threadsafe_host;

constexpr unsigned max_threads = 4;
constexpr size_t max_live = 3;
constexpr int max_operations = 24;

const char* const model_names[] = {"svpwm", "cpm_iq_source", "psk_iq_source", "qam_iq_source"};

const korvi_test::hook_table& hooks() {
    static const korvi_test::hook_table table(&get_library_hook_server);
    return table;
}

double svpwm_value(uint8_t pick) {
    const double values[] = {0.0, 1.0, -1.0, 15.0, 5e3, 1e-6, 1e308, std::numeric_limits<double>::quiet_NaN()};
    return values[pick % std::size(values)];
}

struct own_batch {
    explicit own_batch(uint8_t model)
        : svpwm(model % 4 == 0), handle(get_device_batch(model_names[model % 4])), driver(hooks(), handle) {
        host::install(handle, hooks().set_host_callback);
        card = driver.add_model();
    }
    ~own_batch() { destroy_device_batch(handle); }
    own_batch(const own_batch&) = delete;
    own_batch& operator=(const own_batch&) = delete;

    uint32_t commit(uint8_t variant) {
        if (svpwm)
            return driver.add_instance(card,
                                       {{"vout_mag", svpwm_value(variant)},
                                        {"pwm_freq", svpwm_value(variant >> 3)},
                                        {"dead_time_igbt", svpwm_value(variant >> 5)}},
                                       variant & 1 ? "Xthread" : nullptr);
        return driver.add_instance(card,
                                   {{"M", variant & 1 ? 2.0 : 4.0},
                                    {"Fb", 1e5},
                                    {"upfactor", 1.0 + variant % 4},
                                    {"bitlist", variant & 2 ? std::string("#01x10") : std::string("#1")}},
                                   "Xthread");
    }

    const bool svpwm;
    void* const handle;
    korvi_test::batch_driver driver;
    uint32_t card = KORVI_NONE;
    std::vector<uint32_t> ids;
};

// The side batch the sink re-enters on this thread, and whether the thread is inside the sink.
thread_local own_batch* side = nullptr;
thread_local bool reentering = false;
thread_local uint8_t reentry_odds = 0;

void reenter(uint32_t, const char*) {
    if (reentering || side == nullptr || reentry_odds == 0) return;
    reentering = true;
    --reentry_odds;
    side->commit(0xFF);  // a refused svpwm instance: one more message from inside this one
    side->driver.break_down();
    reentering = false;
}

void evaluate_svpwm(own_batch& b, uint8_t pick) {
    // Every member on a bus of 0, 1 or 2 V.
    const std::vector<korvi_test::svpwm_member> members(b.driver.num_instances(),
                                                        korvi_test::svpwm_inputs(0.5, -0.25, -0.25, pick % 3, 0.5));
    korvi_test::svpwm_single_point frame(members);
    const uint32_t kinds[] = {0, 1, 4, 13, 14};
    frame.evaluate(b.driver.routine(kinds[pick % std::size(kinds)]), b.handle);
}

void run_thread(std::vector<uint8_t> bytes) {
    fuzz_bytes in(bytes.data(), bytes.size());
    reentry_odds = in.byte() % 4;
    own_batch side_batch(0);
    side = &side_batch;
    std::vector<std::unique_ptr<own_batch>> live;
    for (int op = 0; op < max_operations && !in.empty(); ++op) {
        const uint8_t code = in.byte();
        if (code % 6 == 0 || live.empty()) {
            if (live.size() < max_live) live.push_back(std::make_unique<own_batch>(in.byte()));
            continue;
        }
        own_batch& b = *live[in.byte() % live.size()];
        switch (code % 6) {
            case 1: {
                const uint32_t id = b.commit(in.byte());
                if (id != KORVI_NONE) b.ids.push_back(id);
                break;
            }
            case 2: b.driver.break_down(); break;
            case 3:
                if (b.svpwm) {
                    if (!b.ids.empty()) b.driver.request_output(b.ids.front());
                    evaluate_svpwm(b, in.byte());
                }
                break;
            case 4:
                if (!b.ids.empty()) b.driver.text(b.ids.back(), b.svpwm ? "pwm_freq" : "bitlist");
                break;
            case 5:
                live.erase(std::find_if(live.begin(), live.end(), [&](const auto& p) { return p.get() == &b; }));
                break;
        }
    }
    live.clear();
    side = nullptr;
}

}  // namespace
}  // namespace korvi_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvi_fuzz;
    static const bool installed = [] {
        void* any = get_device_batch("svpwm");
        host::install_process_wide(any, hooks().set_host_callback);
        destroy_device_batch(any);
        host::set_message_hook(&reenter);
        return true;
    }();
    (void)installed;
    fuzz_bytes in(data, size);
    const unsigned threads = 1 + in.byte() % max_threads;
    // The bytes are dealt out to the threads in turn, so every thread's stream grows with the input.
    std::vector<std::vector<uint8_t>> streams(threads);
    for (size_t i = 0; !in.empty(); ++i) streams[i % threads].push_back(in.byte());
    std::vector<std::thread> workers;
    for (auto& stream : streams) workers.emplace_back(run_thread, std::move(stream));
    for (auto& worker : workers) worker.join();
    return 0;
}
