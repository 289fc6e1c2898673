#pragma once
// What the library targets share: the C functions of every hook-server kind, fetched once by entry
// index as a host fetches them, one fake host for the whole run, and a batch that lives for one input.
#include <cstdint>
#include <string>

#include "batch_abi/batch_calls.hpp"
#include "korvi_models.h"
#include "support/fake_host.hpp"

namespace korvi_fuzz {

struct host_calls : korvi_test::batch_calls {
    host_calls() : batch_calls(&get_library_hook_server) {}

    template <class F>
    F topology(uint32_t index) const {
        return at<F>(KORVI_HOOK_TOPOLOGY, index);
    }
    template <class F>
    F stamp(uint32_t index) const {
        return at<F>(KORVI_HOOK_STAMP, index);
    }

    korvi_modifier_set_integer_fn set_integer = modifier<korvi_modifier_set_integer_fn>(KORVI_MODIFIER_SET_INTEGER);
    korvi_modifier_set_text_fn set_text = modifier<korvi_modifier_set_text_fn>(KORVI_MODIFIER_SET_TEXT);
    korvi_modifier_set_inherited_fn set_inherited =
        modifier<korvi_modifier_set_inherited_fn>(KORVI_MODIFIER_SET_INHERITED);
    korvi_modifier_set_bool_fn set_bool = modifier<korvi_modifier_set_bool_fn>(KORVI_MODIFIER_SET_BOOL);
    korvi_modifier_set_vector_element_fn set_vector_element =
        modifier<korvi_modifier_set_vector_element_fn>(KORVI_MODIFIER_SET_VECTOR_ELEMENT);
    korvi_modifier_resize_vector_fn resize_vector =
        modifier<korvi_modifier_resize_vector_fn>(KORVI_MODIFIER_RESIZE_VECTOR);
    korvi_modifier_count_fn is_instance_modifier =
        modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_IS_INSTANCE_MODIFIER);
    korvi_modifier_is_modifying_existing_fn is_modifying_existing =
        modifier<korvi_modifier_is_modifying_existing_fn>(KORVI_MODIFIER_IS_MODIFYING_EXISTING);
    korvi_modifier_set_setup_argument_fn set_setup_argument =
        modifier<korvi_modifier_set_setup_argument_fn>(KORVI_MODIFIER_SET_SETUP_ARGUMENT);
    korvi_modifier_has_parameter_fn has_parameter =
        modifier<korvi_modifier_has_parameter_fn>(KORVI_MODIFIER_HAS_PARAMETER);
    korvi_modifier_set_text_vector_element_fn set_text_vector_element =
        modifier<korvi_modifier_set_text_vector_element_fn>(KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT);

    korvi_reader_get_text_fn get_text = reader<korvi_reader_get_text_fn>(KORVI_READER_GET_TEXT);
    korvi_reader_get_vector_element_fn get_vector_element =
        reader<korvi_reader_get_vector_element_fn>(KORVI_READER_GET_VECTOR_ELEMENT);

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
