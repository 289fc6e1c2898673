#pragma once
// The built library reached as a host reaches it: dlopen, the exports and the hook servers' C
// functions, and a fake host that installs its callbacks by index. The process-wide cells outlive
// every batch, so each test starts and ends with them empty.
#include <gtest/gtest.h>

#include <vector>

#include "support/fake_host.hpp"
#include "support/library_loader.hpp"

namespace korvi_test {

// Loaded once and never closed: unloading would also unload the OpenMP runtime the library brought
// in, whose start-up allocation a leak check then reports.
inline loaded_library& library() {
    static loaded_library* const the_library = new loaded_library;
    return *the_library;
}

// The C entries a host uses, typed.
struct hook_entries {
    korvi_batch_set_host_callback_fn set_host_callback;
    korvi_batch_model_type_name_fn model_type_name;
    korvi_batch_new_model_fn new_model;
    korvi_batch_by_model_fn new_instance;
    korvi_batch_by_model_fn read_model;
    korvi_batch_by_id_fn modify_instance;
    korvi_batch_by_id_fn read_instance;
    korvi_batch_id_query_fn dump_instance;
    korvi_modifier_count_fn commit_model;
    korvi_modifier_count_fn commit_instance;
    korvi_modifier_set_name_fn set_name;
    korvi_modifier_set_real_fn set_real;
    korvi_modifier_set_integer_fn set_integer;
    korvi_modifier_set_text_fn set_text;
    korvi_modifier_set_inherited_fn set_inherited;
    korvi_modifier_set_bool_fn set_bool;
    korvi_modifier_set_vector_element_fn set_vector_element;
    korvi_modifier_set_text_vector_element_fn set_text_vector_element;
    korvi_modifier_resize_vector_fn resize_vector;
    korvi_modifier_has_parameter_fn has_parameter;
    korvi_reader_get_real_fn get_real;
    korvi_reader_get_text_fn get_text;
    korvi_reader_get_vector_element_fn get_vector_element;
    korvi_reader_no_query_fn reader_no_query[4];

    explicit hook_entries(const loaded_library& lib)
        : set_host_callback(lib.hook<korvi_batch_set_host_callback_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_SET_HOST_CALLBACK)),
          model_type_name(lib.hook<korvi_batch_model_type_name_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_MODEL_TYPE_NAME)),
          new_model(lib.hook<korvi_batch_new_model_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_NEW_MODEL)),
          new_instance(lib.hook<korvi_batch_by_model_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_NEW_INSTANCE)),
          read_model(lib.hook<korvi_batch_by_model_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_READ_MODEL)),
          modify_instance(lib.hook<korvi_batch_by_id_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_MODIFY_INSTANCE)),
          read_instance(lib.hook<korvi_batch_by_id_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_READ_INSTANCE)),
          dump_instance(lib.hook<korvi_batch_id_query_fn>(KORVI_HOOK_BATCH, KORVI_BATCH_DUMP_INSTANCE)),
          commit_model(lib.hook<korvi_modifier_count_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_MODEL)),
          commit_instance(lib.hook<korvi_modifier_count_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_INSTANCE)),
          set_name(lib.hook<korvi_modifier_set_name_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_NAME)),
          set_real(lib.hook<korvi_modifier_set_real_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_REAL)),
          set_integer(lib.hook<korvi_modifier_set_integer_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_INTEGER)),
          set_text(lib.hook<korvi_modifier_set_text_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_TEXT)),
          set_inherited(lib.hook<korvi_modifier_set_inherited_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_INHERITED)),
          set_bool(lib.hook<korvi_modifier_set_bool_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_BOOL)),
          set_vector_element(
              lib.hook<korvi_modifier_set_vector_element_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_VECTOR_ELEMENT)),
          set_text_vector_element(lib.hook<korvi_modifier_set_text_vector_element_fn>(
              KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_TEXT_VECTOR_ELEMENT)),
          resize_vector(lib.hook<korvi_modifier_resize_vector_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_RESIZE_VECTOR)),
          has_parameter(lib.hook<korvi_modifier_has_parameter_fn>(KORVI_HOOK_MODIFIER, KORVI_MODIFIER_HAS_PARAMETER)),
          get_real(lib.hook<korvi_reader_get_real_fn>(KORVI_HOOK_READER, KORVI_READER_GET_REAL)),
          get_text(lib.hook<korvi_reader_get_text_fn>(KORVI_HOOK_READER, KORVI_READER_GET_TEXT)),
          get_vector_element(
              lib.hook<korvi_reader_get_vector_element_fn>(KORVI_HOOK_READER, KORVI_READER_GET_VECTOR_ELEMENT)),
          reader_no_query{lib.hook<korvi_reader_no_query_fn>(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_1),
                          lib.hook<korvi_reader_no_query_fn>(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_3),
                          lib.hook<korvi_reader_no_query_fn>(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_5),
                          lib.hook<korvi_reader_no_query_fn>(KORVI_HOOK_READER, KORVI_READER_NO_QUERY_6)} {}
};

inline const hook_entries& entries() {
    static const hook_entries the_entries(library());
    return the_entries;
}

class library_test : public ::testing::Test {
protected:
    library_test() { clear_process_wide(); }
    ~library_test() override {
        clear_process_wide();
        for (void* batch : batches_) library().destroy_device_batch(batch);
    }

    // A new batch, destroyed with the test; null when no model of that name is registered.
    void* make_batch(const char* model) {
        void* batch = library().get_device_batch(model);
        if (batch != nullptr) batches_.push_back(batch);
        return batch;
    }

    // Destroys a batch before the end of the test.
    void destroy(void* batch) {
        std::erase(batches_, batch);
        library().destroy_device_batch(batch);
    }

    void* install(void* batch, uint32_t index, void* value) { return entries().set_host_callback(batch, index, value); }
    void install_host(void* batch) { host.install(batch, entries().set_host_callback); }

    // A committed model card of the batch.
    uint32_t commit_card(void* batch) { return entries().commit_model(entries().new_model(batch)); }

    fake_host host;

private:
    void clear_process_wide() {
        void* any = library().get_device_batch("svpwm");
        fake_host::uninstall_process_wide(any, entries().set_host_callback);
        library().destroy_device_batch(any);
    }

    std::vector<void*> batches_;
};

// The I/Q sources are registered alongside svpwm; until they are, their cases are skipped. svpwm
// is never skipped.
#define KORVI_BATCH_OR_SKIP(batch, model)                                                   \
    void* batch = make_batch(model);                                                        \
    if (batch == nullptr) {                                                                 \
        ASSERT_STRNE((model), "svpwm") << "svpwm is always registered";                     \
        GTEST_SKIP() << (model) << " is not registered in the library";                     \
    }

}  // namespace korvi_test
