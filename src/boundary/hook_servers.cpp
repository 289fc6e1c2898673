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

// What an entry answers when its operation throws: the answer of an operation that finds or does
// nothing (null, false, 0), and a setter's refusal. Look-ups and commits name KORVI_NONE instead.
template <class R>
constexpr R type_refusal() {
    if constexpr (std::is_same_v<R, int32_t>)
        return KORVI_STATUS_REFUSED;
    else
        return R{};
}

// A C function of exactly the header's type Fn that calls one virtual operation on the object passed
// first and hands back its result unchanged: the virtual call goes through the object's own table, so
// one forwarder serves the batches, topologies, modifiers or readers of every model. A host built with
// a function-type check calls it through Fn, so no C++ pointer type may stand where Fn says void*.
// Nothing is thrown across the boundary: this is the one place where an exception (out of memory
// while a name or a vector grows) becomes the entry's refusal, given as Refusal or by type_refusal.
template <class Fn, auto Operation, auto... Refusal>
struct forwarder;

template <class R, class... A, auto Operation, auto... Refusal>
struct forwarder<R (*)(void*, A...), Operation, Refusal...> {
    using object_type = typename operation_class<decltype(Operation)>::type;
    static_assert(std::is_same_v<typename operation_class<decltype(Operation)>::arguments, std::tuple<A...>>,
                  "the operation takes exactly the arguments the header declares");
    static_assert(sizeof...(Refusal) <= 1 && (std::is_same_v<decltype(Refusal), R> && ...),
                  "at most one refusal, of the entry's result type");

    static R call(void* object, A... arguments) noexcept {
        auto* target = static_cast<object_type*>(object);
        try {
            if constexpr (std::is_void_v<R>)
                (target->*Operation)(arguments...);
            else
                return to_c_result<R>((target->*Operation)(arguments...));
        } catch (...) {
            if constexpr (!std::is_void_v<R>) return refusal();
        }
    }

    static constexpr R refusal() {
        if constexpr (sizeof...(Refusal) == 1)
            return (Refusal, ...);
        else
            return type_refusal<R>();
    }
};

template <class Fn, auto Operation, auto... Refusal>
void* forward() {
    const Fn typed = &forwarder<Fn, Operation, Refusal...>::call;
    return reinterpret_cast<void*>(typed);
}

using S = stamp_descriptor_base;
using T = topology_base;
using B = device_batch_base;
using P = parameter_modifier_base;
using Q = parameter_reader_base;

// Each table is filled entry by entry under the header's entry names; an entry left out stays null,
// which the hook server tests catch.
template <size_t N>
using entry_table = std::array<void*, N>;

using topology_count = korvi_topology_count_fn;
using topology_name = korvi_topology_name_fn;
using batch_count = korvi_batch_count_fn;
using batch_by_model = korvi_batch_by_model_fn;
using batch_by_id = korvi_batch_by_id_fn;
using batch_id_query = korvi_batch_id_query_fn;
using batch_id_action = korvi_batch_id_action_fn;
using modifier_count = korvi_modifier_count_fn;
using reader_no_query = korvi_reader_no_query_fn;

const entry_table<KORVI_STAMP_ENTRIES> stamp_entries = [] {
    entry_table<KORVI_STAMP_ENTRIES> t{};
    t[KORVI_STAMP_NUM_ROWS] = forward<korvi_stamp_count_fn, &S::num_rows>();
    t[KORVI_STAMP_NUM_ENTRIES] = forward<korvi_stamp_count_fn, &S::num_entries>();
    t[KORVI_STAMP_NUM_COLUMNS] = forward<korvi_stamp_count_fn, &S::num_columns>();
    t[KORVI_STAMP_NUM_GROUPS] = forward<korvi_stamp_count_fn, &S::num_groups>();
    t[KORVI_STAMP_GROUPS_BEGIN] = forward<korvi_stamp_range_fn, &S::groups_begin>();
    t[KORVI_STAMP_GROUPS_END] = forward<korvi_stamp_range_fn, &S::groups_end>();
    t[KORVI_STAMP_ROW_STARTS_BEGIN] = forward<korvi_stamp_range_fn, &S::row_starts_begin>();
    t[KORVI_STAMP_ROW_STARTS_END] = forward<korvi_stamp_range_fn, &S::row_starts_end>();
    t[KORVI_STAMP_COLUMNS_BEGIN] = forward<korvi_stamp_range_fn, &S::columns_begin>();
    t[KORVI_STAMP_COLUMNS_END] = forward<korvi_stamp_range_fn, &S::columns_end>();
    t[KORVI_STAMP_ENTRY_CODES_BEGIN] = forward<korvi_stamp_range_fn, &S::entry_codes_begin>();
    t[KORVI_STAMP_ENTRY_CODES_END] = forward<korvi_stamp_range_fn, &S::entry_codes_end>();
    return t;
}();

const entry_table<KORVI_TOPOLOGY_ENTRIES> topology_entries = [] {
    entry_table<KORVI_TOPOLOGY_ENTRIES> t{};
    t[KORVI_TOPOLOGY_HEADER_COUNT] = forward<korvi_topology_header_count_fn, &T::header_count>();
    t[KORVI_TOPOLOGY_NUM_UNKNOWNS] = forward<topology_count, &T::num_unknowns>();
    t[KORVI_TOPOLOGY_NUM_SOURCES] = forward<topology_count, &T::num_sources>();
    t[KORVI_TOPOLOGY_NUM_NODES] = forward<topology_count, &T::num_nodes>();
    t[KORVI_TOPOLOGY_NUM_EQUATIONS] = forward<topology_count, &T::num_equations>();
    t[KORVI_TOPOLOGY_COUNT_KIND3] = forward<topology_count, &T::count_kind3>();
    t[KORVI_TOPOLOGY_COUNT_KIND4] = forward<topology_count, &T::count_kind4>();
    t[KORVI_TOPOLOGY_NUM_PARAMETERS] = forward<topology_count, &T::num_parameters>();
    t[KORVI_TOPOLOGY_UNKNOWN_CODE] = forward<korvi_topology_unknown_code_fn, &T::unknown_code>();
    t[KORVI_TOPOLOGY_UNKNOWN_NAME] = forward<topology_name, &T::unknown_name>();
    t[KORVI_TOPOLOGY_SOURCE_NAME] = forward<topology_name, &T::source_name>();
    t[KORVI_TOPOLOGY_EQUATION_NAME] = forward<korvi_topology_equation_name_fn, &T::equation_name>();
    t[KORVI_TOPOLOGY_TOLERANCE_NAME] = forward<topology_name, &T::tolerance_name>();
    t[KORVI_TOPOLOGY_NODE_NAME] = forward<topology_name, &T::node_name>();
    t[KORVI_TOPOLOGY_NAME_KIND3] = forward<topology_name, &T::name_kind3>();
    t[KORVI_TOPOLOGY_NAME_KIND4] = forward<topology_name, &T::name_kind4>();
    t[KORVI_TOPOLOGY_PARAMETER_NAME] = forward<topology_name, &T::parameter_name>();
    t[KORVI_TOPOLOGY_FIND_UNKNOWN] = forward<korvi_topology_find_fn, &T::find_unknown, KORVI_NONE>();
    t[KORVI_TOPOLOGY_UNKNOWN_TERMINALS] = forward<korvi_topology_unknown_terminals_fn, &T::unknown_terminals>();
    t[KORVI_TOPOLOGY_STAMP_AT] = forward<korvi_topology_stamp_at_fn, &T::stamp_at>();
    t[KORVI_TOPOLOGY_NUM_OUTPUTS] = forward<topology_count, &T::num_outputs>();
    t[KORVI_TOPOLOGY_OUTPUT_NAME] = forward<topology_name, &T::output_name>();
    t[KORVI_TOPOLOGY_COUNT_KIND7] = forward<topology_count, &T::count_kind7>();
    t[KORVI_TOPOLOGY_NAME_KIND7] = forward<topology_name, &T::name_kind7>();
    t[KORVI_TOPOLOGY_FIND_OUTPUT] = forward<korvi_topology_find_fn, &T::find_output, KORVI_NONE>();
    t[KORVI_TOPOLOGY_CONSTANT_25] = forward<topology_count, &T::constant_25>();
    t[KORVI_TOPOLOGY_CONSTANT_26] = forward<topology_count, &T::constant_26>();
    t[KORVI_TOPOLOGY_CONSTANT_27] = forward<topology_count, &T::constant_27>();
    t[KORVI_TOPOLOGY_CONSTANT_28] = forward<topology_count, &T::constant_28>();
    t[KORVI_TOPOLOGY_CONSTANT_29] = forward<topology_count, &T::constant_29>();
    t[KORVI_TOPOLOGY_CONSTANT_30] = forward<topology_count, &T::constant_30>();
    t[KORVI_TOPOLOGY_CONSTANT_31] = forward<topology_count, &T::constant_31>();
    t[KORVI_TOPOLOGY_CONSTANT_32] = forward<topology_count, &T::constant_32>();
    t[KORVI_TOPOLOGY_CONSTANT_33] = forward<topology_count, &T::constant_33>();
    t[KORVI_TOPOLOGY_CONSTANT_34] = forward<topology_count, &T::constant_34>();
    return t;
}();

const entry_table<KORVI_BATCH_ENTRIES> batch_entries = [] {
    entry_table<KORVI_BATCH_ENTRIES> t{};
    t[KORVI_BATCH_GET_TOPOLOGY] = forward<korvi_batch_get_topology_fn, &B::get_topology>();
    t[KORVI_BATCH_NUM_INSTANCES] = forward<batch_count, &B::num_instances>();
    t[KORVI_BATCH_PREFERRED_EVALUATION_KIND] =
        forward<korvi_batch_preferred_evaluation_kind_fn, &B::preferred_evaluation_kind>();
    t[KORVI_BATCH_NEW_MODEL] = forward<korvi_batch_new_model_fn, &B::new_model>();
    t[KORVI_BATCH_NEW_INSTANCE] = forward<batch_by_model, &B::new_instance>();
    t[KORVI_BATCH_MODIFY_MODEL] = forward<batch_by_model, &B::modify_model>();
    t[KORVI_BATCH_MODIFY_INSTANCE] = forward<batch_by_id, &B::modify_instance>();
    t[KORVI_BATCH_READ_MODEL] = forward<batch_by_model, &B::read_model>();
    t[KORVI_BATCH_READ_INSTANCE] = forward<batch_by_id, &B::read_instance>();
    t[KORVI_BATCH_INSTANCE_ORDINAL] = forward<batch_id_query, &B::instance_ordinal>();
    t[KORVI_BATCH_DETACH_INSTANCE] = forward<batch_id_action, &B::detach_instance>();
    t[KORVI_BATCH_DELETE_INSTANCE] = forward<batch_id_action, &B::delete_instance>();
    t[KORVI_BATCH_DELETE_MODEL] = forward<korvi_batch_delete_model_fn, &B::delete_model>();
    t[KORVI_BATCH_NOTIFY] = forward<korvi_batch_notify_fn, &B::notify>();
    t[KORVI_BATCH_EVALUATION_ROUTINE] = forward<korvi_batch_evaluation_routine_fn, &B::get_evaluation_routine>();
    t[KORVI_BATCH_INSTANCE_LESS] = forward<korvi_batch_instance_less_fn, &B::instance_less>();
    t[KORVI_BATCH_SET_HOST_CALLBACK] = forward<korvi_batch_set_host_callback_fn, &B::set_host_callback>();
    t[KORVI_BATCH_RESERVED_B] = forward<batch_count, &B::reserved_b>();
    t[KORVI_BATCH_RESERVED_A] = forward<batch_count, &B::reserved_a>();
    t[KORVI_BATCH_DUMP_INSTANCE] = forward<batch_id_query, &B::dump_instance>();
    t[KORVI_BATCH_REQUEST_OUTPUT] = forward<batch_id_query, &B::request_output>();
    t[KORVI_BATCH_CANCEL_OUTPUT] = forward<batch_id_query, &B::cancel_output>();
    t[KORVI_BATCH_CLEAR_OUTPUT_REQUESTS] = forward<batch_count, &B::clear_output_requests>();
    t[KORVI_BATCH_MODEL_TYPE_NAME] = forward<korvi_batch_model_type_name_fn, &B::model_type_name>();
    t[KORVI_BATCH_RESERVED_C] = forward<batch_count, &B::reserved_c>();
    return t;
}();

const entry_table<KORVI_MODIFIER_ENTRIES> modifier_entries = [] {
    entry_table<KORVI_MODIFIER_ENTRIES> t{};
    t[KORVI_MODIFIER_SET_REAL] = forward<korvi_modifier_set_real_fn, &P::set_real>();
    t[KORVI_MODIFIER_SET_INTEGER] = forward<korvi_modifier_set_integer_fn, &P::set_integer>();
    t[KORVI_MODIFIER_SET_TEXT] = forward<korvi_modifier_set_text_fn, &P::set_text>();
    t[KORVI_MODIFIER_SET_INHERITED] = forward<korvi_modifier_set_inherited_fn, &P::set_inherited>();
    t[KORVI_MODIFIER_SET_BOOL] = forward<korvi_modifier_set_bool_fn, &P::set_bool>();
    t[KORVI_MODIFIER_SET_VECTOR_ELEMENT] = forward<korvi_modifier_set_vector_element_fn, &P::set_vector_element>();
    t[KORVI_MODIFIER_NO_OPERATION] = forward<korvi_modifier_no_operation_fn, &P::no_operation>();
    t[KORVI_MODIFIER_RESIZE_VECTOR] = forward<korvi_modifier_resize_vector_fn, &P::resize_vector>();
    t[KORVI_MODIFIER_COMMIT_MODEL] = forward<modifier_count, &P::commit_model, KORVI_NONE>();
    t[KORVI_MODIFIER_COMMIT_INSTANCE] = forward<modifier_count, &P::commit_instance, KORVI_NONE>();
    t[KORVI_MODIFIER_IS_INSTANCE_MODIFIER] = forward<modifier_count, &P::is_instance_modifier>();
    t[KORVI_MODIFIER_IS_MODIFYING_EXISTING] =
        forward<korvi_modifier_is_modifying_existing_fn, &P::is_modifying_existing>();
    t[KORVI_MODIFIER_SET_SETUP_ARGUMENT] = forward<korvi_modifier_set_setup_argument_fn, &P::set_setup_argument>();
    t[KORVI_MODIFIER_HAS_PARAMETER] = forward<korvi_modifier_has_parameter_fn, &P::has_parameter>();
    t[KORVI_MODIFIER_SET_NAME] = forward<korvi_modifier_set_name_fn, &P::set_name>();
    t[KORVI_MODIFIER_LAST_RESULT] = forward<modifier_count, &P::last_result>();
    t[KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT] =
        forward<korvi_modifier_set_text_vector_element_fn, &P::set_text_vector_element>();
    return t;
}();

const entry_table<KORVI_READER_ENTRIES> reader_entries = [] {
    entry_table<KORVI_READER_ENTRIES> t{};
    t[KORVI_READER_GET_REAL] = forward<korvi_reader_get_real_fn, &Q::get_real>();
    t[KORVI_READER_NO_QUERY_1] = forward<reader_no_query, &Q::no_query_1>();
    t[KORVI_READER_GET_TEXT] = forward<korvi_reader_get_text_fn, &Q::get_text>();
    t[KORVI_READER_NO_QUERY_3] = forward<reader_no_query, &Q::no_query_3>();
    t[KORVI_READER_GET_VECTOR_ELEMENT] = forward<korvi_reader_get_vector_element_fn, &Q::get_vector_element>();
    t[KORVI_READER_NO_QUERY_5] = forward<reader_no_query, &Q::no_query_5>();
    t[KORVI_READER_NO_QUERY_6] = forward<reader_no_query, &Q::no_query_6>();
    return t;
}();

template <size_t N>
void* entry(const entry_table<N>& table, uint32_t index) {
    return index < N ? table[index] : nullptr;
}

}  // namespace

void* hook_server(uint32_t kind, uint32_t index) {
    switch (kind) {
        case KORVI_HOOK_STAMP: return entry(stamp_entries, index);
        case KORVI_HOOK_TOPOLOGY: return entry(topology_entries, index);
        case KORVI_HOOK_BATCH: return entry(batch_entries, index);
        case KORVI_HOOK_MODIFIER: return entry(modifier_entries, index);
        case KORVI_HOOK_READER: return entry(reader_entries, index);
        default: return nullptr;
    }
}

}  // namespace korvi
