/* The binary contract between libkorvi_models.so and a host that loads it.
 *
 * Every entry point, hook-server entry, host callback and the evaluation frame are stated here with
 * their exact C types. The header compiles as C99 and as C++; a host written in plain C reaches the
 * library through nothing else.
 *
 * Conventions: x86-64 System V, little-endian, 8-byte pointers. Texts are NUL-terminated byte
 * strings. The library never frees what the host passes in, the host never frees what the library
 * returns. KORVI_NONE (0xFFFFFFFF) is the "nothing" answer of look-ups and commits.
 *
 * Threads. Every export, and every operation of a batch, may be called from any host thread, and
 * different batches may be worked by different threads at the same time: creating and destroying
 * them, installing their callbacks, their cards and instances (set, commit, read back), break-down,
 * evaluation. On one batch, calls must not overlap, with one exception: several threads may call the
 * batch's evaluation routines at once, each with a frame of its own, while no other call on that
 * batch runs. Destroy a batch only when no call on it is running. A host callback the library calls
 * during an operation on a batch must not call into that same batch (the calls would overlap); it
 * may call the library on any other batch, and so may the message sink (30).
 * The eleven process-wide callbacks (27 to 30, 51 to 56, 88) serve every batch: install them before
 * the threads start. The sink is called on the thread that emits, one message at a time across the
 * process; a sink that calls back into the library on its own thread is served at once, but a sink
 * must not wait for another thread that is emitting a message. A text a reader answers stays valid
 * until the next text read on the same thread. */
#ifndef KORVI_MODELS_H
#define KORVI_MODELS_H
/* Every table is aligned by hand so that a type reads down its column. */
/* clang-format off */

#include <stdint.h>
#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KORVI_NONE 0xFFFFFFFFu
#define KORVI_VERSION 0x60000u

/* ---------------------------------------------------------------- 1. Exports */

uint32_t    num_models_supported(void);
const char* model_name(uint32_t index);
void*       get_device_batch(const char* model);
void        destroy_device_batch(void* batch);
void*       get_library_hook_server(uint32_t kind, uint32_t index);
uint32_t    get_version(void);
const char* get_build_type(void);
const char* get_compiler_name(void);

typedef uint32_t    (*korvi_num_models_supported_fn)(void);
typedef const char* (*korvi_model_name_fn)(uint32_t index);
typedef void*       (*korvi_get_device_batch_fn)(const char* model);
typedef void        (*korvi_destroy_device_batch_fn)(void* batch);
typedef void*       (*korvi_get_library_hook_server_fn)(uint32_t kind, uint32_t index);
typedef uint32_t    (*korvi_get_version_fn)(void);
typedef const char* (*korvi_get_build_type_fn)(void);
typedef const char* (*korvi_get_compiler_name_fn)(void);

/* ---------------------------------------------------------------- 2. Hook servers */

enum korvi_hook_kind {
    KORVI_HOOK_STAMP = 0,
    KORVI_HOOK_TOPOLOGY = 1,
    KORVI_HOOK_BATCH = 2,
    KORVI_HOOK_MODIFIER = 3,
    KORVI_HOOK_READER = 4,
    KORVI_HOOK_KIND_COUNT = 5
};

#define KORVI_STAMP_ENTRIES 12u
#define KORVI_TOPOLOGY_ENTRIES 35u
#define KORVI_BATCH_ENTRIES 25u
#define KORVI_MODIFIER_ENTRIES 17u
#define KORVI_READER_ENTRIES 7u

/* Kind 0: stamp. */
enum korvi_stamp_entry {
    KORVI_STAMP_NUM_ROWS = 0,
    KORVI_STAMP_NUM_ENTRIES = 1,
    KORVI_STAMP_NUM_COLUMNS = 2,
    KORVI_STAMP_NUM_GROUPS = 3,
    KORVI_STAMP_GROUPS_BEGIN = 4,
    KORVI_STAMP_GROUPS_END = 5,
    KORVI_STAMP_ROW_STARTS_BEGIN = 6,
    KORVI_STAMP_ROW_STARTS_END = 7,
    KORVI_STAMP_COLUMNS_BEGIN = 8,
    KORVI_STAMP_COLUMNS_END = 9,
    KORVI_STAMP_ENTRY_CODES_BEGIN = 10,
    KORVI_STAMP_ENTRY_CODES_END = 11
};
typedef uint32_t        (*korvi_stamp_count_fn)(void* s);  /* entries 0 to 3 */
typedef const uint32_t* (*korvi_stamp_range_fn)(void* s);  /* entries 4 to 11 */

/* Kind 1: topology. */
enum korvi_topology_entry {
    KORVI_TOPOLOGY_HEADER_COUNT = 0,
    KORVI_TOPOLOGY_NUM_UNKNOWNS = 1,
    KORVI_TOPOLOGY_NUM_SOURCES = 2,
    KORVI_TOPOLOGY_NUM_NODES = 3,
    KORVI_TOPOLOGY_NUM_EQUATIONS = 4,
    KORVI_TOPOLOGY_COUNT_KIND3 = 5,
    KORVI_TOPOLOGY_COUNT_KIND4 = 6,
    KORVI_TOPOLOGY_NUM_PARAMETERS = 7,
    KORVI_TOPOLOGY_UNKNOWN_CODE = 8,
    KORVI_TOPOLOGY_UNKNOWN_NAME = 9,
    KORVI_TOPOLOGY_SOURCE_NAME = 10,
    KORVI_TOPOLOGY_EQUATION_NAME = 11,
    KORVI_TOPOLOGY_TOLERANCE_NAME = 12,
    KORVI_TOPOLOGY_NODE_NAME = 13,
    KORVI_TOPOLOGY_NAME_KIND3 = 14,
    KORVI_TOPOLOGY_NAME_KIND4 = 15,
    KORVI_TOPOLOGY_PARAMETER_NAME = 16,
    KORVI_TOPOLOGY_FIND_UNKNOWN = 17,
    KORVI_TOPOLOGY_UNKNOWN_TERMINALS = 18,
    KORVI_TOPOLOGY_STAMP_AT = 19,
    KORVI_TOPOLOGY_NUM_OUTPUTS = 20,
    KORVI_TOPOLOGY_OUTPUT_NAME = 21,
    KORVI_TOPOLOGY_COUNT_KIND7 = 22,
    KORVI_TOPOLOGY_NAME_KIND7 = 23,
    KORVI_TOPOLOGY_FIND_OUTPUT = 24,
    /* Constant answers; the library reads none of their arguments. */
    KORVI_TOPOLOGY_CONSTANT_25 = 25, /* KORVI_NONE */
    KORVI_TOPOLOGY_CONSTANT_26 = 26, /* 0 */
    KORVI_TOPOLOGY_CONSTANT_27 = 27, /* KORVI_NONE */
    KORVI_TOPOLOGY_CONSTANT_28 = 28, /* 0 */
    KORVI_TOPOLOGY_CONSTANT_29 = 29, /* 0 */
    KORVI_TOPOLOGY_CONSTANT_30 = 30, /* 0 */
    KORVI_TOPOLOGY_CONSTANT_31 = 31, /* KORVI_NONE */
    KORVI_TOPOLOGY_CONSTANT_32 = 32, /* 0 */
    KORVI_TOPOLOGY_CONSTANT_33 = 33, /* KORVI_NONE */
    KORVI_TOPOLOGY_CONSTANT_34 = 34, /* KORVI_NONE */
    KORVI_TOPOLOGY_CONSTANT_FIRST = 25,
    KORVI_TOPOLOGY_CONSTANT_LAST = 34
};

/* Item kinds, the argument of KORVI_TOPOLOGY_HEADER_COUNT and the column groups of a stamp. Kinds 3,
 * 4 and 7 hold no item in any model. */
enum korvi_item_kind {
    KORVI_ITEM_NODES = 0,
    KORVI_ITEM_UNKNOWNS = 1,
    KORVI_ITEM_SOURCES = 2,
    KORVI_ITEM_KIND3 = 3,
    KORVI_ITEM_KIND4 = 4,
    KORVI_ITEM_PARAMETERS = 5,
    KORVI_ITEM_OUTPUTS = 6,
    KORVI_ITEM_KIND7 = 7,
    KORVI_ITEM_KIND_COUNT = 8
};

/* The eight stamps, the argument of KORVI_TOPOLOGY_STAMP_AT; stamps 0 to 6 each have a cursor in the
 * evaluation frame. */
enum korvi_stamp_index {
    KORVI_STAMP_VALUES = 0,
    KORVI_STAMP_DYNAMIC_VALUES = 1,
    KORVI_STAMP_UNKNOWN_DERIVATIVES = 2,
    KORVI_STAMP_NODE_DERIVATIVES = 3,
    KORVI_STAMP_DYNAMIC_UNKNOWN_DERIVATIVES = 4,
    KORVI_STAMP_DYNAMIC_NODE_DERIVATIVES = 5,
    KORVI_STAMP_JN_VALUES = 6,
    KORVI_STAMP_UNUSED_7 = 7,
    KORVI_STAMP_CURSOR_COUNT = 7,
    KORVI_STAMP_COUNT = 8
};
typedef uint32_t        (*korvi_topology_header_count_fn)(void* t, uint32_t kind);
typedef uint32_t        (*korvi_topology_count_fn)(void* t);               /* 1-7, 20, 22, 25-34 */
typedef uint32_t        (*korvi_topology_unknown_code_fn)(void* t, uint32_t i, uint32_t j);
typedef const char*     (*korvi_topology_name_fn)(void* t, uint32_t i);    /* 9, 10, 12-16, 21, 23 */
typedef const char*     (*korvi_topology_equation_name_fn)(void* t, uint32_t i, uint32_t j);
typedef uint32_t        (*korvi_topology_find_fn)(void* t, const char* name); /* 17, 24 */
typedef const uint32_t* (*korvi_topology_unknown_terminals_fn)(void* t, uint32_t i);
typedef void*           (*korvi_topology_stamp_at_fn)(void* t, uint32_t k);

/* Kind 2: device batch. `id` and `model` point to a u32. */
enum korvi_batch_entry {
    KORVI_BATCH_GET_TOPOLOGY = 0,
    KORVI_BATCH_NUM_INSTANCES = 1,
    KORVI_BATCH_PREFERRED_EVALUATION_KIND = 2,
    KORVI_BATCH_NEW_MODEL = 3,
    KORVI_BATCH_NEW_INSTANCE = 4,
    KORVI_BATCH_MODIFY_MODEL = 5,
    KORVI_BATCH_MODIFY_INSTANCE = 6,
    KORVI_BATCH_READ_MODEL = 7,
    KORVI_BATCH_READ_INSTANCE = 8,
    KORVI_BATCH_INSTANCE_ORDINAL = 9,
    KORVI_BATCH_DETACH_INSTANCE = 10,
    KORVI_BATCH_DELETE_INSTANCE = 11,
    KORVI_BATCH_DELETE_MODEL = 12,
    KORVI_BATCH_NOTIFY = 13,
    KORVI_BATCH_EVALUATION_ROUTINE = 14,
    KORVI_BATCH_INSTANCE_LESS = 15,
    KORVI_BATCH_SET_HOST_CALLBACK = 16,
    KORVI_BATCH_RESERVED_B = 17,
    KORVI_BATCH_RESERVED_A = 18,
    KORVI_BATCH_DUMP_INSTANCE = 19,
    KORVI_BATCH_REQUEST_OUTPUT = 20,
    KORVI_BATCH_CANCEL_OUTPUT = 21,
    KORVI_BATCH_CLEAR_OUTPUT_REQUESTS = 22,
    KORVI_BATCH_MODEL_TYPE_NAME = 23,
    KORVI_BATCH_RESERVED_C = 24
};

/* 4. The evaluation routine. */
typedef void (*korvi_routine)(void* batch, void* frame, const uint32_t* member_index_records);

typedef void*         (*korvi_batch_get_topology_fn)(void* b, uint32_t variant);
typedef uint32_t      (*korvi_batch_count_fn)(void* b);                 /* 1, 17, 18, 22, 24 */
typedef uint32_t      (*korvi_batch_preferred_evaluation_kind_fn)(void* b, uint32_t kind_a, uint32_t kind_b);
typedef void*         (*korvi_batch_new_model_fn)(void* b);
typedef void*         (*korvi_batch_by_model_fn)(void* b, const uint32_t* model); /* 4, 5, 7 */
typedef void*         (*korvi_batch_by_id_fn)(void* b, const uint32_t* id);       /* 6, 8 */
typedef uint32_t      (*korvi_batch_id_query_fn)(void* b, const uint32_t* id);    /* 9, 19, 20, 21 */
typedef bool          (*korvi_batch_id_action_fn)(void* b, const uint32_t* id);   /* 10, 11 */
typedef bool          (*korvi_batch_delete_model_fn)(void* b, const uint32_t* model);
typedef void          (*korvi_batch_notify_fn)(void* b, int32_t code, const char* text);
typedef korvi_routine (*korvi_batch_evaluation_routine_fn)(void* b, uint32_t kind);
typedef bool          (*korvi_batch_instance_less_fn)(void* b, const uint32_t* id_a, const uint32_t* id_b);
typedef void*         (*korvi_batch_set_host_callback_fn)(void* b, uint32_t index, void* value);
typedef const char*   (*korvi_batch_model_type_name_fn)(void* b);

/* The event code of KORVI_BATCH_NOTIFY; the batch ignores every other code. */
enum korvi_batch_event {
    KORVI_EVENT_BREAK_DOWN = 1
};

/* Kind 3: parameter modifier. */
enum korvi_modifier_entry {
    KORVI_MODIFIER_SET_REAL = 0,
    KORVI_MODIFIER_SET_INTEGER = 1,
    KORVI_MODIFIER_SET_TEXT = 2,
    KORVI_MODIFIER_SET_INHERITED = 3,
    KORVI_MODIFIER_SET_BOOL = 4,
    KORVI_MODIFIER_SET_VECTOR_ELEMENT = 5,
    KORVI_MODIFIER_NO_OPERATION = 6,
    KORVI_MODIFIER_RESIZE_VECTOR = 7,
    KORVI_MODIFIER_COMMIT_MODEL = 8,
    KORVI_MODIFIER_COMMIT_INSTANCE = 9,
    KORVI_MODIFIER_IS_INSTANCE_MODIFIER = 10,
    KORVI_MODIFIER_IS_MODIFYING_EXISTING = 11,
    KORVI_MODIFIER_SET_SETUP_ARGUMENT = 12,
    KORVI_MODIFIER_HAS_PARAMETER = 13,
    KORVI_MODIFIER_SET_NAME = 14,
    KORVI_MODIFIER_LAST_RESULT = 15,
    KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT = 16
};
typedef int32_t  (*korvi_modifier_set_real_fn)(void* m, const char* name, double value);
typedef int32_t  (*korvi_modifier_set_integer_fn)(void* m, const char* name, int32_t value);
typedef int32_t  (*korvi_modifier_set_text_fn)(void* m, const char* name, const char* value);
typedef int32_t  (*korvi_modifier_set_inherited_fn)(void* m, void* unused, const char* type_name);
typedef int32_t  (*korvi_modifier_set_bool_fn)(void* m, const char* name, bool value);
typedef int32_t  (*korvi_modifier_set_vector_element_fn)(void* m, const char* name, double value, uint32_t index);
typedef bool     (*korvi_modifier_no_operation_fn)(void* m);
typedef int32_t  (*korvi_modifier_resize_vector_fn)(void* m, const char* name, uint32_t length);
typedef uint32_t (*korvi_modifier_count_fn)(void* m);   /* 8, 9, 10, 15 */
typedef bool     (*korvi_modifier_is_modifying_existing_fn)(void* m);
typedef bool     (*korvi_modifier_set_setup_argument_fn)(void* m, uint32_t argument);
typedef uint32_t (*korvi_modifier_has_parameter_fn)(void* m, const char* name);
typedef void     (*korvi_modifier_set_name_fn)(void* m, const char* name);
typedef int32_t  (*korvi_modifier_set_text_vector_element_fn)(void* m, const char* name, const char* value, uint32_t index);

/* What a setter answers. */
enum korvi_setter_status {
    KORVI_STATUS_NOT_VALID = -2, /* a text for a real parameter */
    KORVI_STATUS_REFUSED = -1,   /* no parameter of this kind */
    KORVI_STATUS_IGNORED = 0,    /* model modifier: an instance parameter, which a card ignores */
    KORVI_STATUS_ACCEPTED = 1
};

/* Kind 4: parameter reader. */
enum korvi_reader_entry {
    KORVI_READER_GET_REAL = 0,
    KORVI_READER_NO_QUERY_1 = 1,
    KORVI_READER_GET_TEXT = 2,
    KORVI_READER_NO_QUERY_3 = 3,
    KORVI_READER_GET_VECTOR_ELEMENT = 4,
    KORVI_READER_NO_QUERY_5 = 5,
    KORVI_READER_NO_QUERY_6 = 6
};
typedef bool (*korvi_reader_get_real_fn)(void* r, const char* name, double* out);
typedef bool (*korvi_reader_no_query_fn)(void* r);
typedef bool (*korvi_reader_get_text_fn)(void* r, const char* name, const char** out);
typedef bool (*korvi_reader_get_vector_element_fn)(void* r, const char* name, double* out, uint32_t index);

/* ---------------------------------------------------------------- 3. Host callbacks */

enum korvi_callback_index {
    KORVI_CB_HOST_CONTEXT = 0,
    KORVI_CB_PARENT_HANDLE = 2,
    KORVI_CB_CREATE_INSTANCE = 3,
    KORVI_CB_SET_REAL = 5,
    KORVI_CB_SET_TEXT = 6,
    KORVI_CB_SET_REAL_VECTOR = 7,
    KORVI_CB_BIND_TERMINAL = 9,
    KORVI_CB_BIND_SOURCE = 11,
    KORVI_CB_COMMIT_INSTANCE = 13,
    KORVI_CB_NOT_STORED_22 = 22, /* 22, 23, 24 and 32 are refused: nothing is stored, the answer is 0 */
    KORVI_CB_NOT_STORED_23 = 23,
    KORVI_CB_NOT_STORED_24 = 24,
    KORVI_CB_STORED_27 = 27,
    KORVI_CB_REGISTER_CATEGORY = 28,
    KORVI_CB_MESSAGE_FILTER = 29,
    KORVI_CB_MESSAGE_SINK = 30,
    KORVI_CB_PER_THREAD_VALUE = 31,
    KORVI_CB_NOT_STORED_32 = 32,
    KORVI_CB_QUERY = 36,
    KORVI_CB_TRANSIENT_STOP_TIME = 46,
    KORVI_CB_CATEGORY_NOTIFY = 51,
    KORVI_CB_CATEGORY_QUERY = 52,
    KORVI_CB_CATEGORY_TEXT = 53,
    KORVI_CB_VALUE_NOTIFY = 54,
    KORVI_CB_INT_NOTIFY_A = 55,
    KORVI_CB_INT_NOTIFY_B = 56,
    KORVI_CB_VALUE_PAIR_SOURCE = 76,
    KORVI_CB_VALUE_PAIR_INSTALL = 77,
    KORVI_CB_MESSAGE_KEY = 88,
    KORVI_CB_LAST = 91
};

typedef void*       (*korvi_cb_create_instance)(void* context, const char* instance_name, const char* model_name, void* parent);
typedef void        (*korvi_cb_set_real)(void* handle, const char* name, double value);
typedef void        (*korvi_cb_set_text)(void* handle, const char* name, const char* value);
typedef void        (*korvi_cb_set_real_vector)(void* handle, const char* name, const double* data, uint32_t count);
typedef void        (*korvi_cb_bind_terminal)(void* handle, uint32_t terminal);
typedef void        (*korvi_cb_bind_source)(void* handle, const char* source_name, void* zero);
typedef void        (*korvi_cb_commit_instance)(void* context, void* handle);
typedef uint32_t    (*korvi_cb_register_category)(const char* name, uint32_t parent);
typedef bool        (*korvi_cb_message_filter)(uint32_t category, uint32_t severity);
typedef void        (*korvi_cb_message_sink)(uint32_t category, uint32_t severity, const char* text, const void* key);
typedef void        (*korvi_cb_query)(const char* name, double* value);
typedef void        (*korvi_cb_transient_stop_time)(void* context, double* stop_time);
typedef int32_t     (*korvi_cb_category_notify)(uint32_t category, uint32_t number);
typedef int32_t     (*korvi_cb_category_query)(uint32_t category);
typedef const char* (*korvi_cb_category_text)(uint32_t category);
typedef int32_t     (*korvi_cb_value_notify)(double value, bool flag);
typedef int32_t     (*korvi_cb_int_notify)(int32_t value);
typedef void**      (*korvi_cb_value_pair_source)(void* context);
typedef const void* (*korvi_cb_message_key)(const char* template_text);

enum korvi_severity {
    KORVI_SEVERITY_INFORMATION = 0,
    KORVI_SEVERITY_WARNING = 3,
    KORVI_SEVERITY_ERROR = 4
};

/* ---------------------------------------------------------------- 4. Evaluation */

enum korvi_evaluation_kind {
    KORVI_EVAL_OP_NO_DIFF_T = 0,
    KORVI_EVAL_NO_DIFF_T_RHS = 1,
    KORVI_EVAL_NO_DIFF_T = 2,
    KORVI_EVAL_SINGLE_TIME_DOMAIN_RHS = 3,
    KORVI_EVAL_SINGLE_TIME_DOMAIN = 4,
    KORVI_EVAL_PSEUDO_TRANSIENT = 5,
    KORVI_EVAL_MULTIPLE_TIME_DOMAIN = 6,
    KORVI_EVAL_SINGLE_JN = 9,
    KORVI_EVAL_MULTIPLE_JN = 10,
    KORVI_EVAL_NO_DIFF_T_OUTPUT = 13,
    KORVI_EVAL_TIME_DOMAIN_OUTPUT = 14,
    KORVI_EVAL_KIND_COUNT = 16,
    KORVI_EVAL_NONE = 16
};

/* Host memory the routines read and advance in place. Single-point kinds: cursors are double*, sources
 * and solution const double*. Kinds 6 and 10: cursors are double**, sources and solution
 * const double* const*, and point_count gives the points per array. */
typedef struct korvi_evaluation_frame {
    uint8_t  not_read_0[8];       /* offset 0 */
    void*    stamp_cursor[KORVI_STAMP_CURSOR_COUNT]; /* offsets 8 to 56: stamps 0 to 6 */
    uint8_t  not_read_64[16];     /* offset 64 */
    uint8_t  flag;                /* offset 80 */
    uint8_t  padding_81[7];
    const void* sources;          /* offset 88 */
    const void* solution;         /* offset 96 */
    double*  outputs;             /* offset 104 */
    uint32_t point_count;         /* offset 112 */
    uint32_t padding_116;
} korvi_evaluation_frame;

#define KORVI_FRAME_STAMP_CURSOR_OFFSET(k) (8u + 8u * (unsigned)(k))
#define KORVI_FRAME_FLAG_OFFSET 80u
#define KORVI_FRAME_SOURCES_OFFSET 88u
#define KORVI_FRAME_SOLUTION_OFFSET 96u
#define KORVI_FRAME_OUTPUTS_OFFSET 104u
#define KORVI_FRAME_POINT_COUNT_OFFSET 112u

#ifdef __cplusplus
#define KORVI_STATIC_ASSERT static_assert
#else
#define KORVI_STATIC_ASSERT _Static_assert
#endif
KORVI_STATIC_ASSERT(offsetof(korvi_evaluation_frame, stamp_cursor) == 8, "stamp cursors at 8");
KORVI_STATIC_ASSERT(offsetof(korvi_evaluation_frame, flag) == 80, "flag at 80");
KORVI_STATIC_ASSERT(offsetof(korvi_evaluation_frame, sources) == 88, "sources at 88");
KORVI_STATIC_ASSERT(offsetof(korvi_evaluation_frame, solution) == 96, "solution at 96");
KORVI_STATIC_ASSERT(offsetof(korvi_evaluation_frame, outputs) == 104, "outputs at 104");
KORVI_STATIC_ASSERT(offsetof(korvi_evaluation_frame, point_count) == 112, "point count at 112");

#ifdef __cplusplus
}
#endif

/* clang-format on */
#endif
