// Typed C++17 access to libkorvi_models.so, on top of the C contract in korvi_models.h.
//
// How a host uses it:
//   korvi::client::library lib(path);                  // dlopen, exports, version, every hook entry
//   korvi::client::batch b(lib, "psk_iq_source");      // get_device_batch ... destroy_device_batch
//   korvi::client::install_callback<KORVI_CB_SET_REAL>(lib.hooks.batch.set_host_callback, b.get(), &my_set_real);
//   uint32_t model = ...; void* m = lib.hooks.batch.new_instance(b.get(), &model);
//   lib.hooks.modifier.set_real(m, "Fb", 1e6);         // argument types are the header's, checked
// Every hook entry's C type comes from hook_type<kind, index> and every callback's from
// callback_type<index>, so a function of the wrong type does not compile. The header states no ABI
// number of its own; a plain C host needs only korvi_models.h.
#ifndef KORVI_MODELS_HPP
#define KORVI_MODELS_HPP

#include <dlfcn.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvi_models.h"

namespace korvi::client {

// ---------------------------------------------------------------- hook entries

// The C type of entry `Index` of hook kind `Kind`; no `type` for a pair the library does not serve.
template <uint32_t Kind, uint32_t Index>
struct hook_entry {};

template <uint32_t Kind, uint32_t Index>
using hook_type = typename hook_entry<Kind, Index>::type;

// One line per entry, as the header's tables list them.
#define KORVI_CLIENT_HOOK(kind, index, function_type) \
    template <>                                       \
    struct hook_entry<kind, index> {                  \
        using type = function_type;                   \
    }

KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_ROWS, korvi_stamp_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_ENTRIES, korvi_stamp_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_COLUMNS, korvi_stamp_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_NUM_GROUPS, korvi_stamp_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_GROUPS_BEGIN, korvi_stamp_range_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_GROUPS_END, korvi_stamp_range_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_ROW_STARTS_BEGIN, korvi_stamp_range_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_ROW_STARTS_END, korvi_stamp_range_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_COLUMNS_BEGIN, korvi_stamp_range_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_COLUMNS_END, korvi_stamp_range_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_ENTRY_CODES_BEGIN, korvi_stamp_range_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_STAMP, KORVI_STAMP_ENTRY_CODES_END, korvi_stamp_range_fn);

KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_HEADER_COUNT, korvi_topology_header_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_UNKNOWNS, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_SOURCES, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_NODES, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_EQUATIONS, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_COUNT_KIND3, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_COUNT_KIND4, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_PARAMETERS, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_UNKNOWN_CODE, korvi_topology_unknown_code_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_UNKNOWN_NAME, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_SOURCE_NAME, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_EQUATION_NAME, korvi_topology_equation_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_TOLERANCE_NAME, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NODE_NAME, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NAME_KIND3, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NAME_KIND4, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_PARAMETER_NAME, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_FIND_UNKNOWN, korvi_topology_find_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_UNKNOWN_TERMINALS, korvi_topology_unknown_terminals_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_STAMP_AT, korvi_topology_stamp_at_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_OUTPUTS, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_OUTPUT_NAME, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_COUNT_KIND7, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NAME_KIND7, korvi_topology_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_FIND_OUTPUT, korvi_topology_find_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_25, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_26, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_27, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_28, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_29, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_30, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_31, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_32, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_33, korvi_topology_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_CONSTANT_34, korvi_topology_count_fn);

KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_GET_TOPOLOGY, korvi_batch_get_topology_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_NUM_INSTANCES, korvi_batch_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_PREFERRED_EVALUATION_KIND, korvi_batch_preferred_evaluation_kind_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_NEW_MODEL, korvi_batch_new_model_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_NEW_INSTANCE, korvi_batch_by_model_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_MODIFY_MODEL, korvi_batch_by_model_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_MODIFY_INSTANCE, korvi_batch_by_id_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_READ_MODEL, korvi_batch_by_model_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_READ_INSTANCE, korvi_batch_by_id_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_INSTANCE_ORDINAL, korvi_batch_id_query_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_DETACH_INSTANCE, korvi_batch_id_action_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_DELETE_INSTANCE, korvi_batch_id_action_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_DELETE_MODEL, korvi_batch_delete_model_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_NOTIFY, korvi_batch_notify_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_EVALUATION_ROUTINE, korvi_batch_evaluation_routine_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_INSTANCE_LESS, korvi_batch_instance_less_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_SET_HOST_CALLBACK, korvi_batch_set_host_callback_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_RESERVED_B, korvi_batch_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_RESERVED_A, korvi_batch_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_DUMP_INSTANCE, korvi_batch_id_query_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_REQUEST_OUTPUT, korvi_batch_id_query_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_CANCEL_OUTPUT, korvi_batch_id_query_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_CLEAR_OUTPUT_REQUESTS, korvi_batch_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_MODEL_TYPE_NAME, korvi_batch_model_type_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_BATCH, KORVI_BATCH_RESERVED_C, korvi_batch_count_fn);

KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_REAL, korvi_modifier_set_real_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_INTEGER, korvi_modifier_set_integer_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_TEXT, korvi_modifier_set_text_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_INHERITED, korvi_modifier_set_inherited_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_BOOL, korvi_modifier_set_bool_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_VECTOR_ELEMENT, korvi_modifier_set_vector_element_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_NO_OPERATION, korvi_modifier_no_operation_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_RESIZE_VECTOR, korvi_modifier_resize_vector_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_MODEL, korvi_modifier_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_INSTANCE, korvi_modifier_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_IS_INSTANCE_MODIFIER, korvi_modifier_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_IS_MODIFYING_EXISTING, korvi_modifier_is_modifying_existing_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_SETUP_ARGUMENT, korvi_modifier_set_setup_argument_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_HAS_PARAMETER, korvi_modifier_has_parameter_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_NAME, korvi_modifier_set_name_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_LAST_RESULT, korvi_modifier_count_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT,
                  korvi_modifier_set_text_vector_element_fn);

KORVI_CLIENT_HOOK(KORVI_HOOK_READER, KORVI_READER_GET_REAL, korvi_reader_get_real_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_1, korvi_reader_no_query_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_READER, KORVI_READER_GET_TEXT, korvi_reader_get_text_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_3, korvi_reader_no_query_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_READER, KORVI_READER_GET_VECTOR_ELEMENT, korvi_reader_get_vector_element_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_5, korvi_reader_no_query_fn);
KORVI_CLIENT_HOOK(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_6, korvi_reader_no_query_fn);

#undef KORVI_CLIENT_HOOK

// How many entries a kind serves; 0 for a kind the library does not have.
constexpr uint32_t hook_entry_count(uint32_t kind) {
    switch (kind) {
        case KORVI_HOOK_STAMP: return KORVI_STAMP_ENTRIES;
        case KORVI_HOOK_TOPOLOGY: return KORVI_TOPOLOGY_ENTRIES;
        case KORVI_HOOK_BATCH: return KORVI_BATCH_ENTRIES;
        case KORVI_HOOK_MODIFIER: return KORVI_MODIFIER_ENTRIES;
        case KORVI_HOOK_READER: return KORVI_READER_ENTRIES;
        default: return 0;
    }
}

namespace detail {

template <uint32_t Kind, uint32_t Index, class = void>
struct has_hook_type : std::false_type {};
template <uint32_t Kind, uint32_t Index>
struct has_hook_type<Kind, Index, std::void_t<hook_type<Kind, Index>>> : std::true_type {};

template <uint32_t Kind, uint32_t... Index>
constexpr bool every_entry_typed(std::integer_sequence<uint32_t, Index...>) {
    return (has_hook_type<Kind, Index>::value && ...);
}

template <uint32_t Kind>
constexpr bool kind_typed = every_entry_typed<Kind>(std::make_integer_sequence<uint32_t, hook_entry_count(Kind)>{}) &&
                            !has_hook_type<Kind, hook_entry_count(Kind)>::value;

}  // namespace detail

static_assert(detail::kind_typed<KORVI_HOOK_STAMP> && detail::kind_typed<KORVI_HOOK_TOPOLOGY> &&
                  detail::kind_typed<KORVI_HOOK_BATCH> && detail::kind_typed<KORVI_HOOK_MODIFIER> &&
                  detail::kind_typed<KORVI_HOOK_READER>,
              "every entry the header counts has exactly one C type, and none beyond the count");

// Entry (Kind, Index) from a hook server (the get_library_hook_server export, or the library's own
// server in-process), as exactly its C type; null when the server does not serve it.
template <uint32_t Kind, uint32_t Index>
hook_type<Kind, Index> fetch_hook(korvi_get_library_hook_server_fn server) {
    return reinterpret_cast<hook_type<Kind, Index>>(server(Kind, Index));
}

// One fetched entry: converts to its C function type, so it is called like one and handed on where
// that type is expected, and only there.
template <uint32_t Kind, uint32_t Index>
struct hook {
    using type = hook_type<Kind, Index>;
    hook() = default;
    explicit hook(korvi_get_library_hook_server_fn server) : function(fetch_hook<Kind, Index>(server)) {}
    operator type() const { return function; }
    type function = nullptr;
};

// Every entry of each kind, under the name of its operation.
struct stamp_hooks {
    template <uint32_t I>
    using entry = hook<KORVI_HOOK_STAMP, I>;
    explicit stamp_hooks(korvi_get_library_hook_server_fn s) : server(s) {}
    korvi_get_library_hook_server_fn server;
    entry<KORVI_STAMP_NUM_ROWS> num_rows{server};
    entry<KORVI_STAMP_NUM_ENTRIES> num_entries{server};
    entry<KORVI_STAMP_NUM_COLUMNS> num_columns{server};
    entry<KORVI_STAMP_NUM_GROUPS> num_groups{server};
    entry<KORVI_STAMP_GROUPS_BEGIN> groups_begin{server};
    entry<KORVI_STAMP_GROUPS_END> groups_end{server};
    entry<KORVI_STAMP_ROW_STARTS_BEGIN> row_starts_begin{server};
    entry<KORVI_STAMP_ROW_STARTS_END> row_starts_end{server};
    entry<KORVI_STAMP_COLUMNS_BEGIN> columns_begin{server};
    entry<KORVI_STAMP_COLUMNS_END> columns_end{server};
    entry<KORVI_STAMP_ENTRY_CODES_BEGIN> entry_codes_begin{server};
    entry<KORVI_STAMP_ENTRY_CODES_END> entry_codes_end{server};
};

struct topology_hooks {
    template <uint32_t I>
    using entry = hook<KORVI_HOOK_TOPOLOGY, I>;
    explicit topology_hooks(korvi_get_library_hook_server_fn s) : server(s) {}
    korvi_get_library_hook_server_fn server;
    entry<KORVI_TOPOLOGY_HEADER_COUNT> header_count{server};
    entry<KORVI_TOPOLOGY_NUM_UNKNOWNS> num_unknowns{server};
    entry<KORVI_TOPOLOGY_NUM_SOURCES> num_sources{server};
    entry<KORVI_TOPOLOGY_NUM_NODES> num_nodes{server};
    entry<KORVI_TOPOLOGY_NUM_EQUATIONS> num_equations{server};
    entry<KORVI_TOPOLOGY_COUNT_KIND3> count_kind3{server};
    entry<KORVI_TOPOLOGY_COUNT_KIND4> count_kind4{server};
    entry<KORVI_TOPOLOGY_NUM_PARAMETERS> num_parameters{server};
    entry<KORVI_TOPOLOGY_UNKNOWN_CODE> unknown_code{server};
    entry<KORVI_TOPOLOGY_UNKNOWN_NAME> unknown_name{server};
    entry<KORVI_TOPOLOGY_SOURCE_NAME> source_name{server};
    entry<KORVI_TOPOLOGY_EQUATION_NAME> equation_name{server};
    entry<KORVI_TOPOLOGY_TOLERANCE_NAME> tolerance_name{server};
    entry<KORVI_TOPOLOGY_NODE_NAME> node_name{server};
    entry<KORVI_TOPOLOGY_NAME_KIND3> name_kind3{server};
    entry<KORVI_TOPOLOGY_NAME_KIND4> name_kind4{server};
    entry<KORVI_TOPOLOGY_PARAMETER_NAME> parameter_name{server};
    entry<KORVI_TOPOLOGY_FIND_UNKNOWN> find_unknown{server};
    entry<KORVI_TOPOLOGY_UNKNOWN_TERMINALS> unknown_terminals{server};
    entry<KORVI_TOPOLOGY_STAMP_AT> stamp_at{server};
    entry<KORVI_TOPOLOGY_NUM_OUTPUTS> num_outputs{server};
    entry<KORVI_TOPOLOGY_OUTPUT_NAME> output_name{server};
    entry<KORVI_TOPOLOGY_COUNT_KIND7> count_kind7{server};
    entry<KORVI_TOPOLOGY_NAME_KIND7> name_kind7{server};
    entry<KORVI_TOPOLOGY_FIND_OUTPUT> find_output{server};
};

struct batch_hooks {
    template <uint32_t I>
    using entry = hook<KORVI_HOOK_BATCH, I>;
    explicit batch_hooks(korvi_get_library_hook_server_fn s) : server(s) {}
    korvi_get_library_hook_server_fn server;
    entry<KORVI_BATCH_GET_TOPOLOGY> get_topology{server};
    entry<KORVI_BATCH_NUM_INSTANCES> num_instances{server};
    entry<KORVI_BATCH_PREFERRED_EVALUATION_KIND> preferred_evaluation_kind{server};
    entry<KORVI_BATCH_NEW_MODEL> new_model{server};
    entry<KORVI_BATCH_NEW_INSTANCE> new_instance{server};
    entry<KORVI_BATCH_MODIFY_MODEL> modify_model{server};
    entry<KORVI_BATCH_MODIFY_INSTANCE> modify_instance{server};
    entry<KORVI_BATCH_READ_MODEL> read_model{server};
    entry<KORVI_BATCH_READ_INSTANCE> read_instance{server};
    entry<KORVI_BATCH_INSTANCE_ORDINAL> instance_ordinal{server};
    entry<KORVI_BATCH_DETACH_INSTANCE> detach_instance{server};
    entry<KORVI_BATCH_DELETE_INSTANCE> delete_instance{server};
    entry<KORVI_BATCH_DELETE_MODEL> delete_model{server};
    entry<KORVI_BATCH_NOTIFY> notify{server};
    entry<KORVI_BATCH_EVALUATION_ROUTINE> evaluation_routine{server};
    entry<KORVI_BATCH_INSTANCE_LESS> instance_less{server};
    entry<KORVI_BATCH_SET_HOST_CALLBACK> set_host_callback{server};
    entry<KORVI_BATCH_RESERVED_B> reserved_b{server};
    entry<KORVI_BATCH_RESERVED_A> reserved_a{server};
    entry<KORVI_BATCH_DUMP_INSTANCE> dump_instance{server};
    entry<KORVI_BATCH_REQUEST_OUTPUT> request_output{server};
    entry<KORVI_BATCH_CANCEL_OUTPUT> cancel_output{server};
    entry<KORVI_BATCH_CLEAR_OUTPUT_REQUESTS> clear_output_requests{server};
    entry<KORVI_BATCH_MODEL_TYPE_NAME> model_type_name{server};
    entry<KORVI_BATCH_RESERVED_C> reserved_c{server};
};

struct modifier_hooks {
    template <uint32_t I>
    using entry = hook<KORVI_HOOK_MODIFIER, I>;
    explicit modifier_hooks(korvi_get_library_hook_server_fn s) : server(s) {}
    korvi_get_library_hook_server_fn server;
    entry<KORVI_MODIFIER_SET_REAL> set_real{server};
    entry<KORVI_MODIFIER_SET_INTEGER> set_integer{server};
    entry<KORVI_MODIFIER_SET_TEXT> set_text{server};
    entry<KORVI_MODIFIER_SET_INHERITED> set_inherited{server};
    entry<KORVI_MODIFIER_SET_BOOL> set_bool{server};
    entry<KORVI_MODIFIER_SET_VECTOR_ELEMENT> set_vector_element{server};
    entry<KORVI_MODIFIER_NO_OPERATION> no_operation{server};
    entry<KORVI_MODIFIER_RESIZE_VECTOR> resize_vector{server};
    entry<KORVI_MODIFIER_COMMIT_MODEL> commit_model{server};
    entry<KORVI_MODIFIER_COMMIT_INSTANCE> commit_instance{server};
    entry<KORVI_MODIFIER_IS_INSTANCE_MODIFIER> is_instance_modifier{server};
    entry<KORVI_MODIFIER_IS_MODIFYING_EXISTING> is_modifying_existing{server};
    entry<KORVI_MODIFIER_SET_SETUP_ARGUMENT> set_setup_argument{server};
    entry<KORVI_MODIFIER_HAS_PARAMETER> has_parameter{server};
    entry<KORVI_MODIFIER_SET_NAME> set_name{server};
    entry<KORVI_MODIFIER_LAST_RESULT> last_result{server};
    entry<KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT> set_text_vector_element{server};
};

struct reader_hooks {
    template <uint32_t I>
    using entry = hook<KORVI_HOOK_READER, I>;
    explicit reader_hooks(korvi_get_library_hook_server_fn s) : server(s) {}
    korvi_get_library_hook_server_fn server;
    entry<KORVI_READER_GET_REAL> get_real{server};
    entry<KORVI_READER_NO_QUERY_1> no_query_1{server};
    entry<KORVI_READER_GET_TEXT> get_text{server};
    entry<KORVI_READER_NO_QUERY_3> no_query_3{server};
    entry<KORVI_READER_GET_VECTOR_ELEMENT> get_vector_element{server};
    entry<KORVI_READER_NO_QUERY_5> no_query_5{server};
    entry<KORVI_READER_NO_QUERY_6> no_query_6{server};
};

struct hook_tables {
    explicit hook_tables(korvi_get_library_hook_server_fn server)
        : stamp(server), topology(server), batch(server), modifier(server), reader(server) {}
    stamp_hooks stamp;
    topology_hooks topology;
    batch_hooks batch;
    modifier_hooks modifier;
    reader_hooks reader;
};

// Every entry of every kind under its operation's name alone, for a host that prefers
// `hooks.set_real(m, ...)` to `hooks.modifier.set_real(m, ...)`; no two kinds share a name.
struct all_hooks : stamp_hooks, topology_hooks, batch_hooks, modifier_hooks, reader_hooks {
    explicit all_hooks(korvi_get_library_hook_server_fn lookup)
        : stamp_hooks(lookup),
          topology_hooks(lookup),
          batch_hooks(lookup),
          modifier_hooks(lookup),
          reader_hooks(lookup),
          server(lookup) {}
    korvi_get_library_hook_server_fn server;
};

// The first (kind, index) below the header's counts that `server` does not serve, or
// {KORVI_NONE, KORVI_NONE} when it serves every one.
inline std::pair<uint32_t, uint32_t> first_missing_hook(korvi_get_library_hook_server_fn server) {
    for (uint32_t kind = 0; kind < KORVI_HOOK_KIND_COUNT; ++kind)
        for (uint32_t index = 0; index < hook_entry_count(kind); ++index)
            if (!server(kind, index)) return {kind, index};
    return {KORVI_NONE, KORVI_NONE};
}

// ---------------------------------------------------------------- host callbacks

// The C type of what the host installs at callback index `Index`: a function type, or void* for
// the opaque values (context, parent handle, per-thread value) and the stored-but-never-called
// cells. No `type` for an index the library neither calls nor reads.
template <uint32_t Index>
struct callback_entry {};

template <uint32_t Index>
using callback_type = typename callback_entry<Index>::type;

#define KORVI_CLIENT_CALLBACK(index, value_type) \
    template <>                                  \
    struct callback_entry<index> {               \
        using type = value_type;                 \
    }

KORVI_CLIENT_CALLBACK(KORVI_CB_HOST_CONTEXT, void*);
KORVI_CLIENT_CALLBACK(KORVI_CB_PARENT_HANDLE, void*);
KORVI_CLIENT_CALLBACK(KORVI_CB_CREATE_INSTANCE, korvi_cb_create_instance);
KORVI_CLIENT_CALLBACK(KORVI_CB_SET_REAL, korvi_cb_set_real);
KORVI_CLIENT_CALLBACK(KORVI_CB_SET_TEXT, korvi_cb_set_text);
KORVI_CLIENT_CALLBACK(KORVI_CB_SET_REAL_VECTOR, korvi_cb_set_real_vector);
KORVI_CLIENT_CALLBACK(KORVI_CB_BIND_TERMINAL, korvi_cb_bind_terminal);
KORVI_CLIENT_CALLBACK(KORVI_CB_BIND_SOURCE, korvi_cb_bind_source);
KORVI_CLIENT_CALLBACK(KORVI_CB_COMMIT_INSTANCE, korvi_cb_commit_instance);
KORVI_CLIENT_CALLBACK(KORVI_CB_STORED_27, void*);
KORVI_CLIENT_CALLBACK(KORVI_CB_REGISTER_CATEGORY, korvi_cb_register_category);
KORVI_CLIENT_CALLBACK(KORVI_CB_MESSAGE_FILTER, korvi_cb_message_filter);
KORVI_CLIENT_CALLBACK(KORVI_CB_MESSAGE_SINK, korvi_cb_message_sink);
KORVI_CLIENT_CALLBACK(KORVI_CB_PER_THREAD_VALUE, void*);
KORVI_CLIENT_CALLBACK(KORVI_CB_QUERY, korvi_cb_query);
KORVI_CLIENT_CALLBACK(KORVI_CB_TRANSIENT_STOP_TIME, korvi_cb_transient_stop_time);
KORVI_CLIENT_CALLBACK(KORVI_CB_CATEGORY_NOTIFY, korvi_cb_category_notify);
KORVI_CLIENT_CALLBACK(KORVI_CB_CATEGORY_QUERY, korvi_cb_category_query);
KORVI_CLIENT_CALLBACK(KORVI_CB_CATEGORY_TEXT, korvi_cb_category_text);
KORVI_CLIENT_CALLBACK(KORVI_CB_VALUE_NOTIFY, korvi_cb_value_notify);
KORVI_CLIENT_CALLBACK(KORVI_CB_INT_NOTIFY_A, korvi_cb_int_notify);
KORVI_CLIENT_CALLBACK(KORVI_CB_INT_NOTIFY_B, korvi_cb_int_notify);
KORVI_CLIENT_CALLBACK(KORVI_CB_VALUE_PAIR_SOURCE, korvi_cb_value_pair_source);
KORVI_CLIENT_CALLBACK(KORVI_CB_VALUE_PAIR_INSTALL, void*);
KORVI_CLIENT_CALLBACK(KORVI_CB_MESSAGE_KEY, korvi_cb_message_key);

#undef KORVI_CLIENT_CALLBACK

// The pointer-sized value set_host_callback takes for index `Index`; only a value of exactly that
// index's type converts.
template <uint32_t Index>
void* callback_value(callback_type<Index> value) {
    if constexpr (std::is_same_v<callback_type<Index>, void*>)
        return value;
    else
        return reinterpret_cast<void*>(value);
}

// Installs `value` at `Index` on `batch`; answers what set_host_callback answers.
template <uint32_t Index>
void* install_callback(korvi_batch_set_host_callback_fn set, void* batch, callback_type<Index> value) {
    return set(batch, Index, callback_value<Index>(value));
}

// The callbacks of one batch: `callbacks.install<KORVI_CB_SET_REAL>(&my_set_real)`.
struct batch_callbacks {
    korvi_batch_set_host_callback_fn set;
    void* batch;

    template <uint32_t Index>
    void* install(callback_type<Index> value) const {
        return install_callback<Index>(set, batch, value);
    }
};

// ---------------------------------------------------------------- message keys

// Keys (unformatted templates) of the library's messages that a host acts on.
namespace message_key {
// A bit file the library cannot open: it goes on with the bit list; a host treats it as an error.
inline constexpr const char* bit_file_not_found = "Bitfile($1) not found.";
// The I/Q hand-off when the host gave no "vsiq_source" instance (a null handle).
inline constexpr const char* set_on_missing_instance = "Trying to set parameter on non-existing instance";
inline constexpr const char* commit_on_missing_instance = "Trying to commit modifications on non-existing instance";
}  // namespace message_key

// ---------------------------------------------------------------- the host source "vsiq_source"

// The optional real parameters' "not given" value: the largest finite double.
inline constexpr double not_given = DBL_MAX;

// What an I/Q source hands to its "vsiq_source", and the law by which a host plays it:
//
//   v(n1) - v(n2) = V0 + A * (I(tau) * cos(2 pi fc tau) - Q(tau) * sin(2 pi fc tau)),  tau = t - td
//
// A = V, or 1 when V is not given. I and Q are interpolated linearly between the samples at
// `times`; before the first sample the source gives V0, after the last one the last sample is held.
// fc = 0 plays the baseband I alone.
struct vsiq_waveform {
    const double* times = nullptr;
    const double* i = nullptr;
    const double* q = nullptr;
    std::size_t count = 0;
    double fc = 0.0, td = 0.0, v0 = 0.0, v = not_given;
};

inline double vsiq_value(const vsiq_waveform& w, double t) {
    constexpr double pi = 3.14159265358979323846;
    double amplitude = w.v == not_given ? 1.0 : w.v;
    double tau = t - w.td;
    if (w.count == 0 || tau < w.times[0]) return w.v0;
    double in_phase = w.i[w.count - 1], quadrature = w.q[w.count - 1];
    const double* after = std::upper_bound(w.times, w.times + w.count, tau);
    if (after != w.times + w.count) {
        std::size_t k = static_cast<std::size_t>(after - w.times);
        double weight = (tau - w.times[k - 1]) / (w.times[k] - w.times[k - 1]);
        in_phase = w.i[k - 1] + weight * (w.i[k] - w.i[k - 1]);
        quadrature = w.q[k - 1] + weight * (w.q[k] - w.q[k - 1]);
    }
    double angle = 2.0 * pi * w.fc * tau;
    return w.v0 + amplitude * (in_phase * std::cos(angle) - quadrature * std::sin(angle));
}

// The first sample time, delay included, strictly after t; a negative number when none is left.
inline double vsiq_next_sample(const vsiq_waveform& w, double t) {
    const double* end = w.times + w.count;
    const double* after = std::upper_bound(w.times, end, t - w.td);
    while (after != end && *after + w.td <= t) ++after;  // t - td rounds; the sum decides
    return after == end ? -1.0 : *after + w.td;
}

// Empty when the handed tables can be played, else what is wrong with them. `terminals` are the
// terminal indices in the order the library bound them.
inline std::string vsiq_problem(std::size_t i_count, std::size_t q_count, const double* times, std::size_t times_count,
                                const std::vector<uint32_t>& terminals) {
    if (i_count == 0) return "no I_t samples were handed off";
    if (q_count != i_count || times_count != i_count) return "I_t, Q_t and times differ in length";
    for (std::size_t k = 1; k < times_count; ++k)
        if (!(times[k] > times[k - 1])) return "times do not increase";
    if (terminals != std::vector<uint32_t>{0, 1}) return "terminals 0 and 1 were not bound in that order";
    return "";
}

// ---------------------------------------------------------------- loading and ownership

class library_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "0x60000": the interface version this header states, as messages show it.
inline std::string version_text(uint32_t version = KORVI_VERSION) {
    char text[16];
    std::snprintf(text, sizeof text, "%#x", static_cast<unsigned>(version));
    return text;
}

// How long the library stays loaded.
enum class library_lifetime {
    object,   // unloaded when the library object is destroyed
    process,  // kept until the process ends, as a simulator keeps it: some of the library's
              // process-wide state is made on first use and never freed
};

// The loaded library: its exports, typed after their declarations, and every hook entry.
class library {
public:
    // Throws library_error when the file cannot be loaded, an export or a hook entry is missing, or
    // the interface version is not the header's.
    explicit library(const std::string& path, library_lifetime lifetime = library_lifetime::object)
        : path_(path),
          handle_{open(path, lifetime)},
          get_library_hook_server(symbol<decltype(&::get_library_hook_server)>("get_library_hook_server")),
          num_models_supported(symbol<decltype(&::num_models_supported)>("num_models_supported")),
          model_name(symbol<decltype(&::model_name)>("model_name")),
          get_device_batch(symbol<decltype(&::get_device_batch)>("get_device_batch")),
          destroy_device_batch(symbol<decltype(&::destroy_device_batch)>("destroy_device_batch")),
          get_version(symbol<decltype(&::get_version)>("get_version")),
          get_build_type(symbol<decltype(&::get_build_type)>("get_build_type")),
          get_compiler_name(symbol<decltype(&::get_compiler_name)>("get_compiler_name")),
          hooks(get_library_hook_server) {
        if (get_version() != KORVI_VERSION)
            throw library_error(path_ + " has an interface version other than " + version_text());
        auto [kind, index] = first_missing_hook(get_library_hook_server);
        if (kind != KORVI_NONE)
            throw library_error(path_ + " serves no hook of kind " + std::to_string(kind) + ", entry " +
                                std::to_string(index));
    }
    library(const library&) = delete;
    library& operator=(const library&) = delete;

    const std::string& path() const { return path_; }

    // The names model_name lists, in its order.
    std::vector<std::string> model_names() const {
        std::vector<std::string> names;
        for (uint32_t i = 0, count = num_models_supported(); i < count; ++i)
            if (const char* name = model_name(i)) names.emplace_back(name);
        return names;
    }

private:
    // Closes the handle also when the constructor throws after dlopen succeeded.
    struct loaded {
        void* handle;
        ~loaded() {
            if (handle) dlclose(handle);
        }
    };

    static void* open(const std::string& path, library_lifetime lifetime) {
        int mode = RTLD_NOW | RTLD_LOCAL | (lifetime == library_lifetime::process ? RTLD_NODELETE : 0);
        void* handle = dlopen(path.c_str(), mode);
        if (!handle) throw library_error("cannot load the model library " + path + ": " + dlerror());
        return handle;
    }
    template <class F>
    F symbol(const char* name) const {
        void* address = dlsym(handle_.handle, name);
        if (!address) throw library_error(path_ + " does not export " + name);
        return reinterpret_cast<F>(address);
    }

    std::string path_;
    loaded handle_;

public:
    const korvi_get_library_hook_server_fn get_library_hook_server;
    const korvi_num_models_supported_fn num_models_supported;
    const korvi_model_name_fn model_name;
    const korvi_get_device_batch_fn get_device_batch;
    const korvi_destroy_device_batch_fn destroy_device_batch;
    const korvi_get_version_fn get_version;
    const korvi_get_build_type_fn get_build_type;
    const korvi_get_compiler_name_fn get_compiler_name;
    const hook_tables hooks;
};

// One device batch, destroyed with this object. Empty (false) when the library knows no such model.
class batch {
public:
    batch() = default;
    batch(korvi_get_device_batch_fn create, korvi_destroy_device_batch_fn destroy, const char* model)
        : handle_(create(model)), destroy_(destroy) {}
    batch(const library& from, const std::string& model)
        : batch(from.get_device_batch, from.destroy_device_batch, model.c_str()) {}
    ~batch() { reset(); }
    batch(batch&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), destroy_(std::exchange(other.destroy_, nullptr)) {}
    batch& operator=(batch&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
            destroy_ = std::exchange(other.destroy_, nullptr);
        }
        return *this;
    }

    void* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives up ownership: the caller destroys the batch.
    void* release() { return std::exchange(handle_, nullptr); }
    void reset() {
        if (handle_ && destroy_) destroy_(handle_);
        handle_ = nullptr;
    }

private:
    void* handle_ = nullptr;
    korvi_destroy_device_batch_fn destroy_ = nullptr;
};

// One committed instance of a batch, deleted from it with this object (unless released). The batch
// must outlive it.
class instance {
public:
    instance() = default;
    instance(korvi_batch_id_action_fn delete_instance, void* batch, uint32_t id)
        : delete_(delete_instance), batch_(batch), id_(id) {}
    ~instance() { reset(); }
    instance(instance&& other) noexcept
        : delete_(other.delete_), batch_(other.batch_), id_(std::exchange(other.id_, KORVI_NONE)) {}
    instance& operator=(instance&& other) noexcept {
        if (this != &other) {
            reset();
            delete_ = other.delete_;
            batch_ = other.batch_;
            id_ = std::exchange(other.id_, KORVI_NONE);
        }
        return *this;
    }

    uint32_t id() const { return id_; }
    // The id as the batch's operations take it.
    const uint32_t* id_pointer() const { return &id_; }
    explicit operator bool() const { return id_ != KORVI_NONE; }
    uint32_t release() { return std::exchange(id_, KORVI_NONE); }
    void reset() {
        if (id_ != KORVI_NONE && delete_ && batch_) delete_(batch_, &id_);
        id_ = KORVI_NONE;
    }

private:
    korvi_batch_id_action_fn delete_ = nullptr;
    void* batch_ = nullptr;
    uint32_t id_ = KORVI_NONE;
};

}  // namespace korvi::client

#endif
