// libkorvi_models.so as the code models reach it: dlopen, the exports and the forwarding functions
// of its hook servers, typed after korvi_models.h.
#pragma once

#include <string>

#include "korvi_models.h"

namespace korvi_ngspice {

struct library_access {
    korvi_get_device_batch_fn get_device_batch;
    korvi_destroy_device_batch_fn destroy_device_batch;

    korvi_topology_count_fn num_unknowns, num_sources, num_nodes, num_outputs;
    korvi_topology_stamp_at_fn stamp_at;
    korvi_stamp_count_fn stamp_entries;

    korvi_batch_get_topology_fn get_topology;
    korvi_batch_new_model_fn new_model;
    korvi_batch_by_model_fn new_instance;
    korvi_batch_id_query_fn request_output;
    korvi_batch_notify_fn notify;
    korvi_batch_evaluation_routine_fn evaluation_routine;
    korvi_batch_set_host_callback_fn set_host_callback;
    korvi_batch_preferred_evaluation_kind_fn preferred_evaluation_kind;

    korvi_modifier_set_real_fn set_real;
    korvi_modifier_set_text_fn set_text;
    korvi_modifier_count_fn commit_model, commit_instance;
    korvi_modifier_has_parameter_fn has_parameter;
    korvi_modifier_set_name_fn set_name;
};

// The library, loaded on first use and kept for the life of the simulator; null after the reason
// has been written to `problem`.
const library_access* korvi_library(std::string& problem);

}  // namespace korvi_ngspice
