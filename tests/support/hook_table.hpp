#pragma once
// The hook servers' C functions a host calls, fetched once by the header's entry names and typed by
// the header's function types. The same table serves the in-process tests (korvi::hook_server
// linked in) and the tests that load the library (its get_library_hook_server export).
#include <cstdint>

#include "korvi_models.h"

namespace korvi_test {

using hook_lookup = void* (*)(uint32_t kind, uint32_t index);

struct hook_table {
    explicit hook_table(hook_lookup server) : server(server) {}

    // Entry `index` of hook kind `kind`, typed as F.
    template <class F>
    F at(uint32_t kind, uint32_t index) const {
        return reinterpret_cast<F>(server(kind, index));
    }
    template <class F>
    F batch(uint32_t index) const {
        return at<F>(KORVI_HOOK_BATCH, index);
    }
    template <class F>
    F modifier(uint32_t index) const {
        return at<F>(KORVI_HOOK_MODIFIER, index);
    }
    template <class F>
    F reader(uint32_t index) const {
        return at<F>(KORVI_HOOK_READER, index);
    }

    hook_lookup server;

    korvi_batch_get_topology_fn get_topology = batch<korvi_batch_get_topology_fn>(KORVI_BATCH_GET_TOPOLOGY);
    korvi_batch_count_fn num_instances = batch<korvi_batch_count_fn>(KORVI_BATCH_NUM_INSTANCES);
    korvi_batch_preferred_evaluation_kind_fn preferred_evaluation_kind =
        batch<korvi_batch_preferred_evaluation_kind_fn>(KORVI_BATCH_PREFERRED_EVALUATION_KIND);
    korvi_batch_new_model_fn new_model = batch<korvi_batch_new_model_fn>(KORVI_BATCH_NEW_MODEL);
    korvi_batch_by_model_fn new_instance = batch<korvi_batch_by_model_fn>(KORVI_BATCH_NEW_INSTANCE);
    korvi_batch_by_model_fn modify_model = batch<korvi_batch_by_model_fn>(KORVI_BATCH_MODIFY_MODEL);
    korvi_batch_by_id_fn modify_instance = batch<korvi_batch_by_id_fn>(KORVI_BATCH_MODIFY_INSTANCE);
    korvi_batch_by_model_fn read_model = batch<korvi_batch_by_model_fn>(KORVI_BATCH_READ_MODEL);
    korvi_batch_by_id_fn read_instance = batch<korvi_batch_by_id_fn>(KORVI_BATCH_READ_INSTANCE);
    korvi_batch_id_query_fn instance_ordinal = batch<korvi_batch_id_query_fn>(KORVI_BATCH_INSTANCE_ORDINAL);
    korvi_batch_id_action_fn detach_instance = batch<korvi_batch_id_action_fn>(KORVI_BATCH_DETACH_INSTANCE);
    korvi_batch_id_action_fn delete_instance = batch<korvi_batch_id_action_fn>(KORVI_BATCH_DELETE_INSTANCE);
    korvi_batch_delete_model_fn delete_model = batch<korvi_batch_delete_model_fn>(KORVI_BATCH_DELETE_MODEL);
    korvi_batch_notify_fn notify = batch<korvi_batch_notify_fn>(KORVI_BATCH_NOTIFY);
    korvi_batch_evaluation_routine_fn evaluation_routine =
        batch<korvi_batch_evaluation_routine_fn>(KORVI_BATCH_EVALUATION_ROUTINE);
    korvi_batch_instance_less_fn instance_less = batch<korvi_batch_instance_less_fn>(KORVI_BATCH_INSTANCE_LESS);
    korvi_batch_set_host_callback_fn set_host_callback =
        batch<korvi_batch_set_host_callback_fn>(KORVI_BATCH_SET_HOST_CALLBACK);
    korvi_batch_id_query_fn dump_instance = batch<korvi_batch_id_query_fn>(KORVI_BATCH_DUMP_INSTANCE);
    korvi_batch_id_query_fn request_output = batch<korvi_batch_id_query_fn>(KORVI_BATCH_REQUEST_OUTPUT);
    korvi_batch_id_query_fn cancel_output = batch<korvi_batch_id_query_fn>(KORVI_BATCH_CANCEL_OUTPUT);
    korvi_batch_count_fn clear_output_requests = batch<korvi_batch_count_fn>(KORVI_BATCH_CLEAR_OUTPUT_REQUESTS);
    korvi_batch_model_type_name_fn model_type_name = batch<korvi_batch_model_type_name_fn>(KORVI_BATCH_MODEL_TYPE_NAME);

    korvi_modifier_set_real_fn set_real = modifier<korvi_modifier_set_real_fn>(KORVI_MODIFIER_SET_REAL);
    korvi_modifier_set_integer_fn set_integer = modifier<korvi_modifier_set_integer_fn>(KORVI_MODIFIER_SET_INTEGER);
    korvi_modifier_set_text_fn set_text = modifier<korvi_modifier_set_text_fn>(KORVI_MODIFIER_SET_TEXT);
    korvi_modifier_set_inherited_fn set_inherited =
        modifier<korvi_modifier_set_inherited_fn>(KORVI_MODIFIER_SET_INHERITED);
    korvi_modifier_set_bool_fn set_bool = modifier<korvi_modifier_set_bool_fn>(KORVI_MODIFIER_SET_BOOL);
    korvi_modifier_set_vector_element_fn set_vector_element =
        modifier<korvi_modifier_set_vector_element_fn>(KORVI_MODIFIER_SET_VECTOR_ELEMENT);
    korvi_modifier_resize_vector_fn resize_vector =
        modifier<korvi_modifier_resize_vector_fn>(KORVI_MODIFIER_RESIZE_VECTOR);
    korvi_modifier_count_fn commit_model = modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_COMMIT_MODEL);
    korvi_modifier_count_fn commit_instance = modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_COMMIT_INSTANCE);
    korvi_modifier_count_fn is_instance_modifier =
        modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_IS_INSTANCE_MODIFIER);
    korvi_modifier_is_modifying_existing_fn is_modifying_existing =
        modifier<korvi_modifier_is_modifying_existing_fn>(KORVI_MODIFIER_IS_MODIFYING_EXISTING);
    korvi_modifier_set_setup_argument_fn set_setup_argument =
        modifier<korvi_modifier_set_setup_argument_fn>(KORVI_MODIFIER_SET_SETUP_ARGUMENT);
    korvi_modifier_has_parameter_fn has_parameter =
        modifier<korvi_modifier_has_parameter_fn>(KORVI_MODIFIER_HAS_PARAMETER);
    korvi_modifier_set_name_fn set_name = modifier<korvi_modifier_set_name_fn>(KORVI_MODIFIER_SET_NAME);
    korvi_modifier_count_fn last_result = modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_LAST_RESULT);
    korvi_modifier_set_text_vector_element_fn set_text_vector_element =
        modifier<korvi_modifier_set_text_vector_element_fn>(KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT);

    korvi_reader_get_real_fn get_real = reader<korvi_reader_get_real_fn>(KORVI_READER_GET_REAL);
    korvi_reader_get_text_fn get_text = reader<korvi_reader_get_text_fn>(KORVI_READER_GET_TEXT);
    korvi_reader_get_vector_element_fn get_vector_element =
        reader<korvi_reader_get_vector_element_fn>(KORVI_READER_GET_VECTOR_ELEMENT);
    korvi_reader_no_query_fn reader_no_query[4] = {reader<korvi_reader_no_query_fn>(KORVI_READER_NO_QUERY_1),
                                                   reader<korvi_reader_no_query_fn>(KORVI_READER_NO_QUERY_3),
                                                   reader<korvi_reader_no_query_fn>(KORVI_READER_NO_QUERY_5),
                                                   reader<korvi_reader_no_query_fn>(KORVI_READER_NO_QUERY_6)};
};

// The table of the library this build made (support/loaded_library.hpp).
const hook_table& library_hooks();

}  // namespace korvi_test
