#include "boundary/hook_servers.hpp"

#include <array>

#include "korvi/device_batch_base.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi/topology.hpp"

namespace korvi {

namespace {

// A typed C function that calls one virtual operation on the object passed first and hands back its
// result unchanged: the virtual call goes through the object's own table, so one forwarder serves
// the batches, topologies, modifiers or readers of every model.
template <auto Operation>
struct forwarder;

template <class C, class R, class... A, R (C::*Operation)(A...)>
struct forwarder<Operation> {
    static R call(void* object, A... arguments) { return (static_cast<C*>(object)->*Operation)(arguments...); }
};

template <class C, class R, class... A, R (C::*Operation)(A...) const>
struct forwarder<Operation> {
    static R call(void* object, A... arguments) {
        return (static_cast<const C*>(object)->*Operation)(arguments...);
    }
};

template <auto Operation>
void* forward() {
    return reinterpret_cast<void*>(&forwarder<Operation>::call);
}

using S = stamp_descriptor_base;
using T = topology_base;
using B = device_batch_base;
using P = parameter_modifier_base;
using Q = parameter_reader_base;

const std::array<void*, 12> stamp_entries{
    forward<&S::num_rows>(),         forward<&S::num_entries>(),      forward<&S::num_columns>(),
    forward<&S::num_groups>(),       forward<&S::groups_begin>(),     forward<&S::groups_end>(),
    forward<&S::row_starts_begin>(), forward<&S::row_starts_end>(),   forward<&S::columns_begin>(),
    forward<&S::columns_end>(),      forward<&S::entry_codes_begin>(), forward<&S::entry_codes_end>(),
};

const std::array<void*, 35> topology_entries{
    forward<&T::header_count>(),   forward<&T::num_unknowns>(),     forward<&T::num_sources>(),
    forward<&T::num_nodes>(),      forward<&T::num_equations>(),    forward<&T::count_kind3>(),
    forward<&T::count_kind4>(),    forward<&T::num_parameters>(),   forward<&T::unknown_code>(),
    forward<&T::unknown_name>(),   forward<&T::source_name>(),      forward<&T::equation_name>(),
    forward<&T::tolerance_name>(), forward<&T::node_name>(),        forward<&T::name_kind3>(),
    forward<&T::name_kind4>(),     forward<&T::parameter_name>(),   forward<&T::find_unknown>(),
    forward<&T::unknown_terminals>(), forward<&T::stamp_at>(),      forward<&T::num_outputs>(),
    forward<&T::output_name>(),    forward<&T::count_kind7>(),      forward<&T::name_kind7>(),
    forward<&T::find_output>(),    forward<&T::constant_24>(),      forward<&T::constant_25>(),
    forward<&T::constant_26>(),    forward<&T::constant_27>(),      forward<&T::constant_28>(),
    forward<&T::constant_29>(),    forward<&T::constant_30>(),      forward<&T::constant_31>(),
    forward<&T::constant_32>(),    forward<&T::constant_33>(),
};

const std::array<void*, 25> batch_entries{
    forward<&B::get_topology>(),      forward<&B::num_instances>(),     forward<&B::preferred_evaluation_kind>(),
    forward<&B::new_model>(),         forward<&B::new_instance>(),      forward<&B::modify_model>(),
    forward<&B::modify_instance>(),   forward<&B::read_model>(),        forward<&B::read_instance>(),
    forward<&B::instance_ordinal>(),  forward<&B::detach_instance>(),   forward<&B::delete_instance>(),
    forward<&B::delete_model>(),      forward<&B::notify>(),            forward<&B::get_evaluation_routine>(),
    forward<&B::instance_less>(),     forward<&B::set_host_callback>(), forward<&B::reserved_b>(),
    forward<&B::reserved_a>(),        forward<&B::dump_instance>(),     forward<&B::request_output>(),
    forward<&B::cancel_output>(),     forward<&B::clear_output_requests>(), forward<&B::model_type_name>(),
    forward<&B::reserved_c>(),
};

const std::array<void*, 17> modifier_entries{
    forward<&P::set_real>(),          forward<&P::set_integer>(),          forward<&P::set_text>(),
    forward<&P::set_inherited>(),     forward<&P::set_bool>(),             forward<&P::set_vector_element>(),
    forward<&P::no_operation>(),      forward<&P::resize_vector>(),        forward<&P::commit_model>(),
    forward<&P::commit_instance>(),   forward<&P::is_instance_modifier>(), forward<&P::is_modifying_existing>(),
    forward<&P::set_setup_argument>(), forward<&P::has_parameter>(),       forward<&P::set_name>(),
    forward<&P::last_result>(),       forward<&P::set_text_vector_element>(),
};

const std::array<void*, 7> reader_entries{
    forward<&Q::get_real>(),           forward<&Q::no_query_3>(), forward<&Q::get_text>(),
    forward<&Q::no_query_5>(),         forward<&Q::get_vector_element>(), forward<&Q::no_query_7>(),
    forward<&Q::no_query_8>(),
};

template <size_t N>
void* entry(const std::array<void*, N>& table, uint32_t index) {
    return index < N ? table[index] : nullptr;
}

}  // namespace

void* hook_server(uint32_t kind, uint32_t index) {
    switch (kind) {
        case 0: return entry(stamp_entries, index);
        case 1: return entry(topology_entries, index);
        case 2: return entry(batch_entries, index);
        case 3: return entry(modifier_entries, index);
        case 4: return entry(reader_entries, index);
        default: return nullptr;
    }
}

}  // namespace korvi
