#include "boundary/hook_servers.hpp"

#include <array>

#include "korvi/device_batch_base.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi/topology.hpp"
#include "korvi_models.h"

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

// Each table is filled entry by entry under the header's entry names; an entry left out stays null,
// which the hook server tests catch.
template <size_t N>
using entry_table = std::array<void*, N>;

const entry_table<KORVI_STAMP_ENTRIES> stamp_entries = [] {
    entry_table<KORVI_STAMP_ENTRIES> t{};
    t[KORVI_STAMP_NUM_ROWS] = forward<&S::num_rows>();
    t[KORVI_STAMP_NUM_ENTRIES] = forward<&S::num_entries>();
    t[KORVI_STAMP_NUM_COLUMNS] = forward<&S::num_columns>();
    t[KORVI_STAMP_NUM_GROUPS] = forward<&S::num_groups>();
    t[KORVI_STAMP_GROUPS_BEGIN] = forward<&S::groups_begin>();
    t[KORVI_STAMP_GROUPS_END] = forward<&S::groups_end>();
    t[KORVI_STAMP_ROW_STARTS_BEGIN] = forward<&S::row_starts_begin>();
    t[KORVI_STAMP_ROW_STARTS_END] = forward<&S::row_starts_end>();
    t[KORVI_STAMP_COLUMNS_BEGIN] = forward<&S::columns_begin>();
    t[KORVI_STAMP_COLUMNS_END] = forward<&S::columns_end>();
    t[KORVI_STAMP_ENTRY_CODES_BEGIN] = forward<&S::entry_codes_begin>();
    t[KORVI_STAMP_ENTRY_CODES_END] = forward<&S::entry_codes_end>();
    return t;
}();

const entry_table<KORVI_TOPOLOGY_ENTRIES> topology_entries = [] {
    entry_table<KORVI_TOPOLOGY_ENTRIES> t{};
    t[KORVI_TOPOLOGY_HEADER_COUNT] = forward<&T::header_count>();
    t[KORVI_TOPOLOGY_NUM_UNKNOWNS] = forward<&T::num_unknowns>();
    t[KORVI_TOPOLOGY_NUM_SOURCES] = forward<&T::num_sources>();
    t[KORVI_TOPOLOGY_NUM_NODES] = forward<&T::num_nodes>();
    t[KORVI_TOPOLOGY_NUM_EQUATIONS] = forward<&T::num_equations>();
    t[KORVI_TOPOLOGY_COUNT_KIND3] = forward<&T::count_kind3>();
    t[KORVI_TOPOLOGY_COUNT_KIND4] = forward<&T::count_kind4>();
    t[KORVI_TOPOLOGY_NUM_PARAMETERS] = forward<&T::num_parameters>();
    t[KORVI_TOPOLOGY_UNKNOWN_CODE] = forward<&T::unknown_code>();
    t[KORVI_TOPOLOGY_UNKNOWN_NAME] = forward<&T::unknown_name>();
    t[KORVI_TOPOLOGY_SOURCE_NAME] = forward<&T::source_name>();
    t[KORVI_TOPOLOGY_EQUATION_NAME] = forward<&T::equation_name>();
    t[KORVI_TOPOLOGY_TOLERANCE_NAME] = forward<&T::tolerance_name>();
    t[KORVI_TOPOLOGY_NODE_NAME] = forward<&T::node_name>();
    t[KORVI_TOPOLOGY_NAME_KIND3] = forward<&T::name_kind3>();
    t[KORVI_TOPOLOGY_NAME_KIND4] = forward<&T::name_kind4>();
    t[KORVI_TOPOLOGY_PARAMETER_NAME] = forward<&T::parameter_name>();
    t[KORVI_TOPOLOGY_FIND_UNKNOWN] = forward<&T::find_unknown>();
    t[KORVI_TOPOLOGY_UNKNOWN_TERMINALS] = forward<&T::unknown_terminals>();
    t[KORVI_TOPOLOGY_STAMP_AT] = forward<&T::stamp_at>();
    t[KORVI_TOPOLOGY_NUM_OUTPUTS] = forward<&T::num_outputs>();
    t[KORVI_TOPOLOGY_OUTPUT_NAME] = forward<&T::output_name>();
    t[KORVI_TOPOLOGY_COUNT_KIND7] = forward<&T::count_kind7>();
    t[KORVI_TOPOLOGY_NAME_KIND7] = forward<&T::name_kind7>();
    t[KORVI_TOPOLOGY_FIND_OUTPUT] = forward<&T::find_output>();
    t[KORVI_TOPOLOGY_CONSTANT_25] = forward<&T::constant_25>();
    t[KORVI_TOPOLOGY_CONSTANT_26] = forward<&T::constant_26>();
    t[KORVI_TOPOLOGY_CONSTANT_27] = forward<&T::constant_27>();
    t[KORVI_TOPOLOGY_CONSTANT_28] = forward<&T::constant_28>();
    t[KORVI_TOPOLOGY_CONSTANT_29] = forward<&T::constant_29>();
    t[KORVI_TOPOLOGY_CONSTANT_30] = forward<&T::constant_30>();
    t[KORVI_TOPOLOGY_CONSTANT_31] = forward<&T::constant_31>();
    t[KORVI_TOPOLOGY_CONSTANT_32] = forward<&T::constant_32>();
    t[KORVI_TOPOLOGY_CONSTANT_33] = forward<&T::constant_33>();
    t[KORVI_TOPOLOGY_CONSTANT_34] = forward<&T::constant_34>();
    return t;
}();

const entry_table<KORVI_BATCH_ENTRIES> batch_entries = [] {
    entry_table<KORVI_BATCH_ENTRIES> t{};
    t[KORVI_BATCH_GET_TOPOLOGY] = forward<&B::get_topology>();
    t[KORVI_BATCH_NUM_INSTANCES] = forward<&B::num_instances>();
    t[KORVI_BATCH_PREFERRED_EVALUATION_KIND] = forward<&B::preferred_evaluation_kind>();
    t[KORVI_BATCH_NEW_MODEL] = forward<&B::new_model>();
    t[KORVI_BATCH_NEW_INSTANCE] = forward<&B::new_instance>();
    t[KORVI_BATCH_MODIFY_MODEL] = forward<&B::modify_model>();
    t[KORVI_BATCH_MODIFY_INSTANCE] = forward<&B::modify_instance>();
    t[KORVI_BATCH_READ_MODEL] = forward<&B::read_model>();
    t[KORVI_BATCH_READ_INSTANCE] = forward<&B::read_instance>();
    t[KORVI_BATCH_INSTANCE_ORDINAL] = forward<&B::instance_ordinal>();
    t[KORVI_BATCH_DETACH_INSTANCE] = forward<&B::detach_instance>();
    t[KORVI_BATCH_DELETE_INSTANCE] = forward<&B::delete_instance>();
    t[KORVI_BATCH_DELETE_MODEL] = forward<&B::delete_model>();
    t[KORVI_BATCH_NOTIFY] = forward<&B::notify>();
    t[KORVI_BATCH_EVALUATION_ROUTINE] = forward<&B::get_evaluation_routine>();
    t[KORVI_BATCH_INSTANCE_LESS] = forward<&B::instance_less>();
    t[KORVI_BATCH_SET_HOST_CALLBACK] = forward<&B::set_host_callback>();
    t[KORVI_BATCH_RESERVED_B] = forward<&B::reserved_b>();
    t[KORVI_BATCH_RESERVED_A] = forward<&B::reserved_a>();
    t[KORVI_BATCH_DUMP_INSTANCE] = forward<&B::dump_instance>();
    t[KORVI_BATCH_REQUEST_OUTPUT] = forward<&B::request_output>();
    t[KORVI_BATCH_CANCEL_OUTPUT] = forward<&B::cancel_output>();
    t[KORVI_BATCH_CLEAR_OUTPUT_REQUESTS] = forward<&B::clear_output_requests>();
    t[KORVI_BATCH_MODEL_TYPE_NAME] = forward<&B::model_type_name>();
    t[KORVI_BATCH_RESERVED_C] = forward<&B::reserved_c>();
    return t;
}();

const entry_table<KORVI_MODIFIER_ENTRIES> modifier_entries = [] {
    entry_table<KORVI_MODIFIER_ENTRIES> t{};
    t[KORVI_MODIFIER_SET_REAL] = forward<&P::set_real>();
    t[KORVI_MODIFIER_SET_INTEGER] = forward<&P::set_integer>();
    t[KORVI_MODIFIER_SET_TEXT] = forward<&P::set_text>();
    t[KORVI_MODIFIER_SET_INHERITED] = forward<&P::set_inherited>();
    t[KORVI_MODIFIER_SET_BOOL] = forward<&P::set_bool>();
    t[KORVI_MODIFIER_SET_VECTOR_ELEMENT] = forward<&P::set_vector_element>();
    t[KORVI_MODIFIER_NO_OPERATION] = forward<&P::no_operation>();
    t[KORVI_MODIFIER_RESIZE_VECTOR] = forward<&P::resize_vector>();
    t[KORVI_MODIFIER_COMMIT_MODEL] = forward<&P::commit_model>();
    t[KORVI_MODIFIER_COMMIT_INSTANCE] = forward<&P::commit_instance>();
    t[KORVI_MODIFIER_IS_INSTANCE_MODIFIER] = forward<&P::is_instance_modifier>();
    t[KORVI_MODIFIER_IS_MODIFYING_EXISTING] = forward<&P::is_modifying_existing>();
    t[KORVI_MODIFIER_SET_SETUP_ARGUMENT] = forward<&P::set_setup_argument>();
    t[KORVI_MODIFIER_HAS_PARAMETER] = forward<&P::has_parameter>();
    t[KORVI_MODIFIER_SET_NAME] = forward<&P::set_name>();
    t[KORVI_MODIFIER_LAST_RESULT] = forward<&P::last_result>();
    t[KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT] = forward<&P::set_text_vector_element>();
    return t;
}();

const entry_table<KORVI_READER_ENTRIES> reader_entries = [] {
    entry_table<KORVI_READER_ENTRIES> t{};
    t[KORVI_READER_GET_REAL] = forward<&Q::get_real>();
    t[KORVI_READER_NO_QUERY_1] = forward<&Q::no_query_1>();
    t[KORVI_READER_GET_TEXT] = forward<&Q::get_text>();
    t[KORVI_READER_NO_QUERY_3] = forward<&Q::no_query_3>();
    t[KORVI_READER_GET_VECTOR_ELEMENT] = forward<&Q::get_vector_element>();
    t[KORVI_READER_NO_QUERY_5] = forward<&Q::no_query_5>();
    t[KORVI_READER_NO_QUERY_6] = forward<&Q::no_query_6>();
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
