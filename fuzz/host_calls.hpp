#pragma once
// What the library targets share: the C functions of every hook-server kind, fetched once by entry
// index as a host fetches them, one fake host for the whole run, and a batch that lives for one input.
#include <cstdint>
#include <string>

#include "support/fake_host.hpp"
#include "support/hook_table.hpp"

namespace korvi_fuzz {

// The kit's typed hook table, over the library's export.
struct host_calls : korvi_test::hook_table {
    host_calls() : hook_table(&get_library_hook_server) {}
};

inline const host_calls& calls() {
    static const host_calls the_calls;
    return the_calls;
}

// The one host of the run. Process-wide callbacks outlive every batch, so it is never destroyed.
inline korvi_test::fake_host& host() {
    static korvi_test::fake_host* const the_host = new korvi_test::fake_host;
    return *the_host;
}

// A batch of one model with the fake host installed, destroyed with the input's run.
class fuzz_batch {
public:
    explicit fuzz_batch(const char* model) : handle(get_device_batch(model)) {
        host().clear();
        host().stop_time = 0.0;
        host().num_threads = 1.0;
        host().install(handle, calls().set_host_callback);
    }
    ~fuzz_batch() { destroy_device_batch(handle); }
    fuzz_batch(const fuzz_batch&) = delete;
    fuzz_batch& operator=(const fuzz_batch&) = delete;

    void* topology() const { return calls().get_topology(handle, 0); }

    void* const handle;
};

// The names of the model's instance parameters, as its topology lists them.
inline std::string parameter_name(void* topology, uint32_t index) {
    const char* name = calls().parameter_name(topology, index);
    return name != nullptr ? name : "";
}

}  // namespace korvi_fuzz
