#pragma once
// A host whose callbacks may run on any thread at once, as a simulator with analyses on worker
// threads is: it counts what the library asks of it instead of recording it, and each thread's
// host-source instance is that thread's own. Its message sink can run a hook, with no host lock
// held, to re-enter the library the way a host's message handler does.
#include <atomic>
#include <cstdint>
#include <functional>

#include "korvi_models.h"

namespace korvi_test::threadsafe_host {

struct counters {
    std::atomic<long> messages{0};
    std::atomic<long> errors{0};  // messages of severity 4
    std::atomic<long> created_sources{0};
    std::atomic<long> committed_sources{0};
    std::atomic<long> source_samples{0};  // elements of every "I_t" handed over
    std::atomic<long> bound_sources{0};   // calls of callback 11
};

counters& counted();

// Runs inside the message sink on the thread that emitted. Set it before any thread starts.
using message_hook = std::function<void(uint32_t severity, const char* text)>;
void set_message_hook(message_hook hook);

// The process-wide message callbacks (28, 29, 30, 88); the host installs them once, before its
// threads start. Every message passes the filter.
void install_process_wide(void* batch, korvi_batch_set_host_callback_fn set);

// The per-batch callbacks (0, 2, 3, 5, 6, 7, 9, 11, 13, 46); the transient stops at stop_time.
void install(void* batch, korvi_batch_set_host_callback_fn set);
inline constexpr double stop_time = 2e-3;

}  // namespace korvi_test::threadsafe_host
