// A host whose message sink calls back into the library, as a host's message handler that reacts to
// a warning by committing or breaking down another batch does. Before the message lock allowed it,
// this hung for ever; the scenario runs on a thread of its own so that a hang fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_driver.hpp"
#include "support/loaded_library.hpp"
#include "support/threadsafe_host.hpp"

namespace korvi_test {
namespace {

namespace host = threadsafe_host;

struct svpwm_pair {
    svpwm_pair() {
        for (void*& b : batches) {
            b = library().get_device_batch("svpwm");
            host::install(b, library_hooks().set_host_callback);
        }
        host::install_process_wide(batches[0], library_hooks().set_host_callback);
    }
    ~svpwm_pair() {
        host::set_message_hook(nullptr);
        for (void* b : batches) library().destroy_device_batch(b);
    }
    void* batches[2];
};

// Runs the scenario and answers what the sink saw, or ends the process when it does not return.
std::vector<std::string> within_time_limit(std::vector<std::string> (*scenario)()) {
    std::packaged_task<std::vector<std::string>()> task(scenario);
    std::future<std::vector<std::string>> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fputs("a message sink that re-enters the library hung (deadlock on the message path)\n", stderr);
        std::_Exit(1);
    }
    return done.get();
}

std::vector<std::string> sink_commits_and_breaks_down_another_batch() {
    svpwm_pair pair;
    batch_driver first(library_hooks(), pair.batches[0]);
    batch_driver second(library_hooks(), pair.batches[1]);
    const uint32_t card = first.add_model();
    const uint32_t other_card = second.add_model();
    std::vector<std::string> seen;
    bool inside = false;
    // Each message of the first batch makes the sink commit a refused instance in the second (a
    // severity-4 message of its own) and break that batch down (two more, on the other path).
    host::set_message_hook([&](uint32_t, const char* text) {
        seen.emplace_back(text);
        if (inside || std::string(text).rfind("XB", 0) == 0) return;
        inside = true;
        second.add_instance(other_card, {{"pwm_freq", -1.0}}, "XB");
        second.break_down();
        inside = false;
    });
    first.add_instance(card, {{"dead_time_igbt", -1.0}}, "XA");  // through the batch's message path
    first.break_down();                                          // through the error manager's path
    return seen;
}

TEST(ReentrantHost, SinkThatCallsBackIntoTheLibraryDoesNotHang) {
    const std::vector<std::string> seen = within_time_limit(&sink_commits_and_breaks_down_another_batch);
    // XA's refusal, then inside it XB's refusal and XB's two break-down lines; then the same for
    // each of XA's two break-down lines.
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen[0].rfind("XA - dead_time_igbt=-1 is not valid", 0), 0u) << seen[0];
    EXPECT_EQ(seen[1], "XB - pwm_freq=-1 is not valid: the PWM frequency must be a positive finite number of hertz");
    EXPECT_EQ(seen[2], "svpwm batch break down...");
    EXPECT_EQ(seen[4], "svpwm batch break down...");
    EXPECT_EQ(seen[8], "number of model entries = 1, number of inst runs = 0, total inst = 0");
}

}  // namespace
}  // namespace korvi_test
