#include "boundary/hook_servers.hpp"

#include <array>
#include <tuple>
#include <type_traits>

#include "korvi/device_batch_base.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi/topology.hpp"
#include "korvi_models.h"

namespace korvi {

namespace {

// The class whose operation a member pointer names, const when the operation is.
template <class Operation>
struct operation_class;

template <class C, class R, class... A>
struct operation_class<R (C::*)(A...)> {
    using type = C;
    using arguments = std::tuple<A...>;
};

template <class C, class R, class... A>
struct operation_class<R (C::*)(A...) const> {
    using type = const C;
    using arguments = std::tuple<A...>;
};

// The header types every object pointer it hands out as void*; every other result passes as it is.
template <class R, class V>
R to_c_result(V value) {
    if constexpr (std::is_same_v<R, void*> && std::is_pointer_v<V>) {
        return const_cast<void*>(static_cast<const void*>(value));
    } else {
        static_assert(std::is_same_v<R, V>, "the operation answers exactly the result the header declares");
        return value;
    }
}

// A C function of exactly the header's type Fn that calls one virtual operation on the object passed
// first and hands back its result unchanged: the virtual call goes through the object's own table, so
// one forwarder serves the batches, topologies, modifiers or readers of every model. A host built with
// a function-type check calls it through Fn, so no C++ pointer type may stand where Fn says void*.
template <class Fn, auto Operation>
struct forwarder;

template <class R, class... A, auto Operation>
struct forwarder<R (*)(void*, A...), Operation> {
    using object_type = typename operation_class<decltype(Operation)>::type;
    static_assert(std::is_same_v<typename operation_class<decltype(Operation)>::arguments, std::tuple<A...>>,
                  "the operation takes exactly the arguments the header declares");

    static R call(void* object, A... arguments) noexcept {
        auto* target = static_cast<object_type*>(object);
        if constexpr (std::is_void_v<R>)
            (target->*Operation)(arguments...);
        else
            return to_c_result<R>((target->*Operation)(arguments...));
    }
};

template <class Fn, auto Operation>
void* forward() {
    const Fn typed = &forwarder<Fn, Operation>::call;
    return reinterpret_cast<void*>(typed);
}

using S = stamp_descriptor_base;
using T = topology_base;
using B = device_batch_base;
using P = parameter_modifier_base;
using Q = parameter_reader_base;

const std::array<void*, 12> stamp_entries{
    forward<korvi_stamp_count_fn, &S::num_rows>(),
    forward<korvi_stamp_count_fn, &S::num_entries>(),
    forward<korvi_stamp_count_fn, &S::num_columns>(),
    forward<korvi_stamp_count_fn, &S::num_groups>(),
    forward<korvi_stamp_range_fn, &S::groups_begin>(),
    forward<korvi_stamp_range_fn, &S::groups_end>(),
    forward<korvi_stamp_range_fn, &S::row_starts_begin>(),
    forward<korvi_stamp_range_fn, &S::row_starts_end>(),
    forward<korvi_stamp_range_fn, &S::columns_begin>(),
    forward<korvi_stamp_range_fn, &S::columns_end>(),
    forward<korvi_stamp_range_fn, &S::entry_codes_begin>(),
    forward<korvi_stamp_range_fn, &S::entry_codes_end>(),
};

using topology_count = korvi_topology_count_fn;
using topology_name = korvi_topology_name_fn;

const std::array<void*, 35> topology_entries{
    forward<korvi_topology_header_count_fn, &T::header_count>(),
    forward<topology_count, &T::num_unknowns>(),
    forward<topology_count, &T::num_sources>(),
    forward<topology_count, &T::num_nodes>(),
    forward<topology_count, &T::num_equations>(),
    forward<topology_count, &T::count_kind3>(),
    forward<topology_count, &T::count_kind4>(),
    forward<topology_count, &T::num_parameters>(),
    forward<korvi_topology_unknown_code_fn, &T::unknown_code>(),
    forward<topology_name, &T::unknown_name>(),
    forward<topology_name, &T::source_name>(),
    forward<korvi_topology_equation_name_fn, &T::equation_name>(),
    forward<topology_name, &T::tolerance_name>(),
    forward<topology_name, &T::node_name>(),
    forward<topology_name, &T::name_kind3>(),
    forward<topology_name, &T::name_kind4>(),
    forward<topology_name, &T::parameter_name>(),
    forward<korvi_topology_find_fn, &T::find_unknown>(),
    forward<korvi_topology_unknown_terminals_fn, &T::unknown_terminals>(),
    forward<korvi_topology_stamp_at_fn, &T::stamp_at>(),
    forward<topology_count, &T::num_outputs>(),
    forward<topology_name, &T::output_name>(),
    forward<topology_count, &T::count_kind7>(),
    forward<topology_name, &T::name_kind7>(),
    forward<korvi_topology_find_fn, &T::find_output>(),
    forward<topology_count, &T::constant_24>(),
    forward<topology_count, &T::constant_25>(),
    forward<topology_count, &T::constant_26>(),
    forward<topology_count, &T::constant_27>(),
    forward<topology_count, &T::constant_28>(),
    forward<topology_count, &T::constant_29>(),
    forward<topology_count, &T::constant_30>(),
    forward<topology_count, &T::constant_31>(),
    forward<topology_count, &T::constant_32>(),
    forward<topology_count, &T::constant_33>(),
};

using batch_count = korvi_batch_count_fn;
using batch_by_model = korvi_batch_by_model_fn;
using batch_by_id = korvi_batch_by_id_fn;
using batch_id_query = korvi_batch_id_query_fn;
using batch_id_action = korvi_batch_id_action_fn;

const std::array<void*, 25> batch_entries{
    forward<korvi_batch_get_topology_fn, &B::get_topology>(),
    forward<batch_count, &B::num_instances>(),
    forward<korvi_batch_preferred_evaluation_kind_fn, &B::preferred_evaluation_kind>(),
    forward<korvi_batch_new_model_fn, &B::new_model>(),
    forward<batch_by_model, &B::new_instance>(),
    forward<batch_by_model, &B::modify_model>(),
    forward<batch_by_id, &B::modify_instance>(),
    forward<batch_by_model, &B::read_model>(),
    forward<batch_by_id, &B::read_instance>(),
    forward<batch_id_query, &B::instance_ordinal>(),
    forward<batch_id_action, &B::detach_instance>(),
    forward<batch_id_action, &B::delete_instance>(),
    forward<korvi_batch_delete_model_fn, &B::delete_model>(),
    forward<korvi_batch_notify_fn, &B::notify>(),
    forward<korvi_batch_evaluation_routine_fn, &B::get_evaluation_routine>(),
    forward<korvi_batch_instance_less_fn, &B::instance_less>(),
    forward<korvi_batch_set_host_callback_fn, &B::set_host_callback>(),
    forward<batch_count, &B::reserved_b>(),
    forward<batch_count, &B::reserved_a>(),
    forward<batch_id_query, &B::dump_instance>(),
    forward<batch_id_query, &B::request_output>(),
    forward<batch_id_query, &B::cancel_output>(),
    forward<batch_count, &B::clear_output_requests>(),
    forward<korvi_batch_model_type_name_fn, &B::model_type_name>(),
    forward<batch_count, &B::reserved_c>(),
};

using modifier_count = korvi_modifier_count_fn;

const std::array<void*, 17> modifier_entries{
    forward<korvi_modifier_set_real_fn, &P::set_real>(),
    forward<korvi_modifier_set_integer_fn, &P::set_integer>(),
    forward<korvi_modifier_set_text_fn, &P::set_text>(),
    forward<korvi_modifier_set_inherited_fn, &P::set_inherited>(),
    forward<korvi_modifier_set_bool_fn, &P::set_bool>(),
    forward<korvi_modifier_set_vector_element_fn, &P::set_vector_element>(),
    forward<korvi_modifier_no_operation_fn, &P::no_operation>(),
    forward<korvi_modifier_resize_vector_fn, &P::resize_vector>(),
    forward<modifier_count, &P::commit_model>(),
    forward<modifier_count, &P::commit_instance>(),
    forward<modifier_count, &P::is_instance_modifier>(),
    forward<korvi_modifier_is_modifying_existing_fn, &P::is_modifying_existing>(),
    forward<korvi_modifier_set_setup_argument_fn, &P::set_setup_argument>(),
    forward<korvi_modifier_has_parameter_fn, &P::has_parameter>(),
    forward<korvi_modifier_set_name_fn, &P::set_name>(),
    forward<modifier_count, &P::last_result>(),
    forward<korvi_modifier_set_text_vector_element_fn, &P::set_text_vector_element>(),
};

using reader_no_query = korvi_reader_no_query_fn;

const std::array<void*, 7> reader_entries{
    forward<korvi_reader_get_real_fn, &Q::get_real>(),
    forward<reader_no_query, &Q::no_query_3>(),
    forward<korvi_reader_get_text_fn, &Q::get_text>(),
    forward<reader_no_query, &Q::no_query_5>(),
    forward<korvi_reader_get_vector_element_fn, &Q::get_vector_element>(),
    forward<reader_no_query, &Q::no_query_7>(),
    forward<reader_no_query, &Q::no_query_8>(),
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
