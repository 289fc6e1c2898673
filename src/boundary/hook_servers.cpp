#include "boundary/hook_servers.hpp"

#include <array>
#include <tuple>
#include <type_traits>

#include "korvi/device_batch_base.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi/topology.hpp"
#include "korvi_models.hpp"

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

// Each table is filled entry by entry under the header's entry names, each with the forwarder of
// exactly the C type the client layer states for that entry; an entry left out stays null, which
// the hook server tests catch.
template <uint32_t Kind>
struct entry_table {
    std::array<void*, client::hook_entry_count(Kind)> entries{};

    template <uint32_t Index, auto Operation, auto... Refusal>
    void serve() {
        entries[Index] = forward<client::hook_type<Kind, Index>, Operation, Refusal...>();
    }
};

const entry_table<KORVI_HOOK_STAMP> stamp_entries = [] {
    entry_table<KORVI_HOOK_STAMP> t;
    t.serve<KORVI_STAMP_NUM_ROWS, &S::num_rows>();
    t.serve<KORVI_STAMP_NUM_ENTRIES, &S::num_entries>();
    t.serve<KORVI_STAMP_NUM_COLUMNS, &S::num_columns>();
    t.serve<KORVI_STAMP_NUM_GROUPS, &S::num_groups>();
    t.serve<KORVI_STAMP_GROUPS_BEGIN, &S::groups_begin>();
    t.serve<KORVI_STAMP_GROUPS_END, &S::groups_end>();
    t.serve<KORVI_STAMP_ROW_STARTS_BEGIN, &S::row_starts_begin>();
    t.serve<KORVI_STAMP_ROW_STARTS_END, &S::row_starts_end>();
    t.serve<KORVI_STAMP_COLUMNS_BEGIN, &S::columns_begin>();
    t.serve<KORVI_STAMP_COLUMNS_END, &S::columns_end>();
    t.serve<KORVI_STAMP_ENTRY_CODES_BEGIN, &S::entry_codes_begin>();
    t.serve<KORVI_STAMP_ENTRY_CODES_END, &S::entry_codes_end>();
    return t;
}();

const entry_table<KORVI_HOOK_TOPOLOGY> topology_entries = [] {
    entry_table<KORVI_HOOK_TOPOLOGY> t;
    t.serve<KORVI_TOPOLOGY_HEADER_COUNT, &T::header_count>();
    t.serve<KORVI_TOPOLOGY_NUM_UNKNOWNS, &T::num_unknowns>();
    t.serve<KORVI_TOPOLOGY_NUM_SOURCES, &T::num_sources>();
    t.serve<KORVI_TOPOLOGY_NUM_NODES, &T::num_nodes>();
    t.serve<KORVI_TOPOLOGY_NUM_EQUATIONS, &T::num_equations>();
    t.serve<KORVI_TOPOLOGY_COUNT_KIND3, &T::count_kind3>();
    t.serve<KORVI_TOPOLOGY_COUNT_KIND4, &T::count_kind4>();
    t.serve<KORVI_TOPOLOGY_NUM_PARAMETERS, &T::num_parameters>();
    t.serve<KORVI_TOPOLOGY_UNKNOWN_CODE, &T::unknown_code>();
    t.serve<KORVI_TOPOLOGY_UNKNOWN_NAME, &T::unknown_name>();
    t.serve<KORVI_TOPOLOGY_SOURCE_NAME, &T::source_name>();
    t.serve<KORVI_TOPOLOGY_EQUATION_NAME, &T::equation_name>();
    t.serve<KORVI_TOPOLOGY_TOLERANCE_NAME, &T::tolerance_name>();
    t.serve<KORVI_TOPOLOGY_NODE_NAME, &T::node_name>();
    t.serve<KORVI_TOPOLOGY_NAME_KIND3, &T::name_kind3>();
    t.serve<KORVI_TOPOLOGY_NAME_KIND4, &T::name_kind4>();
    t.serve<KORVI_TOPOLOGY_PARAMETER_NAME, &T::parameter_name>();
    t.serve<KORVI_TOPOLOGY_FIND_UNKNOWN, &T::find_unknown, KORVI_NONE>();
    t.serve<KORVI_TOPOLOGY_UNKNOWN_TERMINALS, &T::unknown_terminals>();
    t.serve<KORVI_TOPOLOGY_STAMP_AT, &T::stamp_at>();
    t.serve<KORVI_TOPOLOGY_NUM_OUTPUTS, &T::num_outputs>();
    t.serve<KORVI_TOPOLOGY_OUTPUT_NAME, &T::output_name>();
    t.serve<KORVI_TOPOLOGY_COUNT_KIND7, &T::count_kind7>();
    t.serve<KORVI_TOPOLOGY_NAME_KIND7, &T::name_kind7>();
    t.serve<KORVI_TOPOLOGY_FIND_OUTPUT, &T::find_output, KORVI_NONE>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_25, &T::constant_25>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_26, &T::constant_26>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_27, &T::constant_27>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_28, &T::constant_28>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_29, &T::constant_29>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_30, &T::constant_30>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_31, &T::constant_31>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_32, &T::constant_32>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_33, &T::constant_33>();
    t.serve<KORVI_TOPOLOGY_CONSTANT_34, &T::constant_34>();
    return t;
}();

const entry_table<KORVI_HOOK_BATCH> batch_entries = [] {
    entry_table<KORVI_HOOK_BATCH> t;
    t.serve<KORVI_BATCH_GET_TOPOLOGY, &B::get_topology>();
    t.serve<KORVI_BATCH_NUM_INSTANCES, &B::num_instances>();
    t.serve<KORVI_BATCH_PREFERRED_EVALUATION_KIND, &B::preferred_evaluation_kind>();
    t.serve<KORVI_BATCH_NEW_MODEL, &B::new_model>();
    t.serve<KORVI_BATCH_NEW_INSTANCE, &B::new_instance>();
    t.serve<KORVI_BATCH_MODIFY_MODEL, &B::modify_model>();
    t.serve<KORVI_BATCH_MODIFY_INSTANCE, &B::modify_instance>();
    t.serve<KORVI_BATCH_READ_MODEL, &B::read_model>();
    t.serve<KORVI_BATCH_READ_INSTANCE, &B::read_instance>();
    t.serve<KORVI_BATCH_INSTANCE_ORDINAL, &B::instance_ordinal>();
    t.serve<KORVI_BATCH_DETACH_INSTANCE, &B::detach_instance>();
    t.serve<KORVI_BATCH_DELETE_INSTANCE, &B::delete_instance>();
    t.serve<KORVI_BATCH_DELETE_MODEL, &B::delete_model>();
    t.serve<KORVI_BATCH_NOTIFY, &B::notify>();
    t.serve<KORVI_BATCH_EVALUATION_ROUTINE, &B::get_evaluation_routine>();
    t.serve<KORVI_BATCH_INSTANCE_LESS, &B::instance_less>();
    t.serve<KORVI_BATCH_SET_HOST_CALLBACK, &B::set_host_callback>();
    t.serve<KORVI_BATCH_RESERVED_B, &B::reserved_b>();
    t.serve<KORVI_BATCH_RESERVED_A, &B::reserved_a>();
    t.serve<KORVI_BATCH_DUMP_INSTANCE, &B::dump_instance>();
    t.serve<KORVI_BATCH_REQUEST_OUTPUT, &B::request_output>();
    t.serve<KORVI_BATCH_CANCEL_OUTPUT, &B::cancel_output>();
    t.serve<KORVI_BATCH_CLEAR_OUTPUT_REQUESTS, &B::clear_output_requests>();
    t.serve<KORVI_BATCH_MODEL_TYPE_NAME, &B::model_type_name>();
    t.serve<KORVI_BATCH_RESERVED_C, &B::reserved_c>();
    return t;
}();

const entry_table<KORVI_HOOK_MODIFIER> modifier_entries = [] {
    entry_table<KORVI_HOOK_MODIFIER> t;
    t.serve<KORVI_MODIFIER_SET_REAL, &P::set_real>();
    t.serve<KORVI_MODIFIER_SET_INTEGER, &P::set_integer>();
    t.serve<KORVI_MODIFIER_SET_TEXT, &P::set_text>();
    t.serve<KORVI_MODIFIER_SET_INHERITED, &P::set_inherited>();
    t.serve<KORVI_MODIFIER_SET_BOOL, &P::set_bool>();
    t.serve<KORVI_MODIFIER_SET_VECTOR_ELEMENT, &P::set_vector_element>();
    t.serve<KORVI_MODIFIER_NO_OPERATION, &P::no_operation>();
    t.serve<KORVI_MODIFIER_RESIZE_VECTOR, &P::resize_vector>();
    t.serve<KORVI_MODIFIER_COMMIT_MODEL, &P::commit_model, KORVI_NONE>();
    t.serve<KORVI_MODIFIER_COMMIT_INSTANCE, &P::commit_instance, KORVI_NONE>();
    t.serve<KORVI_MODIFIER_IS_INSTANCE_MODIFIER, &P::is_instance_modifier>();
    t.serve<KORVI_MODIFIER_IS_MODIFYING_EXISTING, &P::is_modifying_existing>();
    t.serve<KORVI_MODIFIER_SET_SETUP_ARGUMENT, &P::set_setup_argument>();
    t.serve<KORVI_MODIFIER_HAS_PARAMETER, &P::has_parameter>();
    t.serve<KORVI_MODIFIER_SET_NAME, &P::set_name>();
    t.serve<KORVI_MODIFIER_LAST_RESULT, &P::last_result>();
    t.serve<KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT, &P::set_text_vector_element>();
    return t;
}();

const entry_table<KORVI_HOOK_READER> reader_entries = [] {
    entry_table<KORVI_HOOK_READER> t;
    t.serve<KORVI_READER_GET_REAL, &Q::get_real>();
    t.serve<KORVI_READER_NO_QUERY_1, &Q::no_query_1>();
    t.serve<KORVI_READER_GET_TEXT, &Q::get_text>();
    t.serve<KORVI_READER_NO_QUERY_3, &Q::no_query_3>();
    t.serve<KORVI_READER_GET_VECTOR_ELEMENT, &Q::get_vector_element>();
    t.serve<KORVI_READER_NO_QUERY_5, &Q::no_query_5>();
    t.serve<KORVI_READER_NO_QUERY_6, &Q::no_query_6>();
    return t;
}();

template <uint32_t Kind>
void* entry(const entry_table<Kind>& table, uint32_t index) {
    return index < table.entries.size() ? table.entries[index] : nullptr;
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
