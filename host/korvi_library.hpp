// The model library as the host reaches it: dlopen, the eight exports and the forwarding
// functions of its hook servers, typed after korvi_models.h. Nothing else of the library is known.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "korvi_models.h"

namespace korvi_host {

class library_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct stamp_hooks {
    korvi_stamp_count_fn num_rows, num_entries, num_columns, num_groups;
    korvi_stamp_range_fn groups_begin, groups_end, row_starts_begin, row_starts_end, columns_begin, columns_end;
};

struct topology_hooks {
    korvi_topology_header_count_fn header_count;
    korvi_topology_count_fn num_unknowns, num_sources, num_nodes, num_outputs, num_parameters;
    korvi_topology_name_fn unknown_name, source_name, node_name, output_name, parameter_name;
    korvi_topology_find_fn find_output;
    korvi_topology_unknown_terminals_fn unknown_terminals;
    korvi_topology_stamp_at_fn stamp_at;
};

struct batch_hooks {
    korvi_batch_get_topology_fn get_topology;
    korvi_batch_count_fn num_instances;
    korvi_batch_preferred_evaluation_kind_fn preferred_evaluation_kind;
    korvi_batch_new_model_fn new_model;
    korvi_batch_by_model_fn new_instance;
    korvi_batch_id_query_fn instance_ordinal, request_output;
    korvi_batch_by_id_fn read_instance;
    korvi_batch_notify_fn notify;
    korvi_batch_evaluation_routine_fn evaluation_routine;
    korvi_batch_instance_less_fn instance_less;
    korvi_batch_set_host_callback_fn set_host_callback;
    korvi_batch_model_type_name_fn model_type_name;
};

struct modifier_hooks {
    korvi_modifier_set_real_fn set_real;
    korvi_modifier_set_text_fn set_text;
    korvi_modifier_set_vector_element_fn set_vector_element;
    korvi_modifier_resize_vector_fn resize_vector;
    korvi_modifier_count_fn commit_model, commit_instance;
    korvi_modifier_has_parameter_fn has_parameter;
    korvi_modifier_set_name_fn set_name;
};

struct reader_hooks {
    korvi_reader_get_real_fn get_real;
    korvi_reader_get_text_fn get_text;
    korvi_reader_get_vector_element_fn get_vector_element;
};

class korvi_library {
public:
    // Loads the library and fetches every export and every hook-server entry; throws
    // library_error when any of them is missing or the version is not the one the header states.
    // The library stays loaded until the process ends: some of its process-wide state (the
    // message lock) is made on first use and never freed, so unloading it early only orphans it.
    explicit korvi_library(const std::string& path);
    korvi_library(const korvi_library&) = delete;
    korvi_library& operator=(const korvi_library&) = delete;

    const std::string& path() const { return path_; }
    std::vector<std::string> model_names() const;
    void* get_device_batch(const std::string& model) const { return get_device_batch_(model.c_str()); }
    void destroy_device_batch(void* batch) const { destroy_device_batch_(batch); }

    stamp_hooks stamp;
    topology_hooks topology;
    batch_hooks batch;
    modifier_hooks modifier;
    reader_hooks reader;

private:
    void* symbol(const char* name) const;
    void* hook(uint32_t kind, uint32_t index) const;

    std::string path_;
    void* handle_ = nullptr;
    korvi_num_models_supported_fn num_models_supported_;
    korvi_model_name_fn model_name_;
    korvi_get_device_batch_fn get_device_batch_;
    korvi_destroy_device_batch_fn destroy_device_batch_;
    korvi_get_library_hook_server_fn get_library_hook_server_;
};

// Where the library is looked for when --library is not given: next to the executable, then in
// ../src relative to it (the build tree), then in the library folder of its install prefix, then by
// name through the loader.
std::string default_library_path();

}  // namespace korvi_host
