#pragma once
// What the library targets share: the C functions of every hook-server kind, fetched once by entry
// index as a host fetches them, one fake host for the whole run, and a batch that lives for one input.
#include <cstdint>
#include <string>

#include "korvi_models.h"
#include "support/fake_host.hpp"
#include "support/hook_table.hpp"

namespace korvi_fuzz {

// The kit's typed hook table, and the topology and stamp entries the targets read.
struct host_calls : korvi_test::hook_table {
    host_calls() : hook_table(&get_library_hook_server) {}

    template <class F>
    F topology(uint32_t index) const {
        return at<F>(KORVI_HOOK_TOPOLOGY, index);
    }
    template <class F>
    F stamp(uint32_t index) const {
        return at<F>(KORVI_HOOK_STAMP, index);
    }

    korvi_topology_count_fn num_unknowns = topology<korvi_topology_count_fn>(KORVI_TOPOLOGY_NUM_UNKNOWNS);
    korvi_topology_count_fn num_sources = topology<korvi_topology_count_fn>(KORVI_TOPOLOGY_NUM_SOURCES);
    korvi_topology_count_fn num_nodes = topology<korvi_topology_count_fn>(KORVI_TOPOLOGY_NUM_NODES);
    korvi_topology_count_fn num_parameters = topology<korvi_topology_count_fn>(KORVI_TOPOLOGY_NUM_PARAMETERS);
    korvi_topology_count_fn num_outputs = topology<korvi_topology_count_fn>(KORVI_TOPOLOGY_NUM_OUTPUTS);
    korvi_topology_name_fn parameter_name = topology<korvi_topology_name_fn>(KORVI_TOPOLOGY_PARAMETER_NAME);
    korvi_topology_stamp_at_fn stamp_at = topology<korvi_topology_stamp_at_fn>(KORVI_TOPOLOGY_STAMP_AT);
    korvi_stamp_count_fn num_entries = stamp<korvi_stamp_count_fn>(KORVI_STAMP_NUM_ENTRIES);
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
