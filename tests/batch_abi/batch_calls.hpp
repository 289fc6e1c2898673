/*
 * Resolves the C entry points of a device batch into typed function pointers and drives one batch
 * through them. A lookup function goes in, the table's member initializers turn it into callable
 * pointers, and the driver strings those calls into complete operations. Adding or modifying opens
 * a modifier from the batch, sets names and values on it, then commits it and returns the commit's
 * answer. Reading opens a reader and asks it for one value by key. The driver owns neither the
 * table nor the batch, so both have to outlive it.
 */
#pragma once
// A host's view of a device batch: the C functions of the batch, modifier and reader hook servers,
// fetched once by entry index, and a driver that creates cards and instances through them. It speaks
// only the public C header, so the same driver serves the in-process tests (hook servers linked in)
// and the end-to-end tests (hook servers found in the loaded library).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvi_models.h"

namespace korvi_test {

using hook_lookup = void* (*)(uint32_t kind, uint32_t index);

// The constructor sets just the lookup function, and the default member initializers then call it
// once per entry point. Answers are stored as they come, so a null answer becomes a null pointer
// in the table.
struct batch_calls {
    explicit batch_calls(hook_lookup server) : server(server) {}

    template <class F>
    F at(uint32_t kind, uint32_t index) const {
        // The lookup returns an untyped pointer, so nothing checks that F fits the kind and index.
        // A type that differs from the function's real signature compiles, and calling through it
        // is undefined behaviour.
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

    // Must stay the first data member. Members are initialized in declaration order, and the
    // initializers below call the lookup through this pointer, so moving it down would make them
    // read it before it is set.
    hook_lookup server;
    korvi_batch_get_topology_fn get_topology = batch<korvi_batch_get_topology_fn>(KORVI_BATCH_GET_TOPOLOGY);
    korvi_batch_count_fn num_instances = batch<korvi_batch_count_fn>(KORVI_BATCH_NUM_INSTANCES);
    korvi_batch_preferred_evaluation_kind_fn preferred_kind =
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
    korvi_batch_evaluation_routine_fn routine =
        batch<korvi_batch_evaluation_routine_fn>(KORVI_BATCH_EVALUATION_ROUTINE);
    korvi_batch_instance_less_fn instance_less = batch<korvi_batch_instance_less_fn>(KORVI_BATCH_INSTANCE_LESS);
    korvi_batch_set_host_callback_fn set_host_callback =
        batch<korvi_batch_set_host_callback_fn>(KORVI_BATCH_SET_HOST_CALLBACK);
    korvi_batch_id_query_fn dump_instance = batch<korvi_batch_id_query_fn>(KORVI_BATCH_DUMP_INSTANCE);
    korvi_batch_id_query_fn request_output = batch<korvi_batch_id_query_fn>(KORVI_BATCH_REQUEST_OUTPUT);
    korvi_batch_id_query_fn cancel_output = batch<korvi_batch_id_query_fn>(KORVI_BATCH_CANCEL_OUTPUT);
    korvi_batch_count_fn clear_output_requests = batch<korvi_batch_count_fn>(KORVI_BATCH_CLEAR_OUTPUT_REQUESTS);
    korvi_batch_model_type_name_fn model_type_name =
        batch<korvi_batch_model_type_name_fn>(KORVI_BATCH_MODEL_TYPE_NAME);

    korvi_modifier_set_real_fn set_real = modifier<korvi_modifier_set_real_fn>(KORVI_MODIFIER_SET_REAL);
    korvi_modifier_count_fn commit_model = modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_COMMIT_MODEL);
    korvi_modifier_count_fn commit_instance = modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_COMMIT_INSTANCE);
    korvi_modifier_count_fn last_result = modifier<korvi_modifier_count_fn>(KORVI_MODIFIER_LAST_RESULT);
    korvi_modifier_set_name_fn set_name = modifier<korvi_modifier_set_name_fn>(KORVI_MODIFIER_SET_NAME);

    korvi_reader_get_real_fn get_real = reader<korvi_reader_get_real_fn>(KORVI_READER_GET_REAL);
};

using real_settings = std::vector<std::pair<const char*, double>>;

// One batch, driven only through the C functions of `calls`.
class batch_driver {
public:
    // The table is held by reference, so passing a temporary batch_calls would leave the driver
    // with a dangling reference after construction.
    batch_driver(const batch_calls& calls, void* batch) : c(calls), batch(batch) {}

    // The new modifier goes straight to the commit with no parameter set on it.
    uint32_t add_model() { return c.commit_model(c.new_model(batch)); }

    // The result is whatever the commit answers. The svpwm tests get an instance id on success and
    // KORVI_NONE when a value is refused, so a caller must compare with KORVI_NONE before using it
    // as an id.
    uint32_t add_instance(uint32_t model, const real_settings& reals = {}, const char* name = nullptr) {
        void* modifier = c.new_instance(batch, &model);
        if (name != nullptr) c.set_name(modifier, name);
        // Values are set in list order and nothing is judged here; the svpwm tests see bad values
        // reported once the commit runs.
        for (const auto& [key, value] : reals) c.set_real(modifier, key, value);
        return c.commit_instance(modifier);
    }

    // Commits the new values over the instance's run: every member of that run sees them.
    uint32_t modify(uint32_t id, const real_settings& reals) {
        void* modifier = c.modify_instance(batch, &id);
        for (const auto& [key, value] : reals) c.set_real(modifier, key, value);
        return c.commit_instance(modifier);
    }

    // The svpwm tests call this after adding their instances and before running evaluation
    // routines. The batch's count of entries, runs and instances is reported to the host here.
    void break_down() { c.notify(batch, 1, ""); }
    uint32_t num_instances() { return c.num_instances(batch); }
    bool detach(uint32_t id) { return c.detach_instance(batch, &id); }
    bool remove(uint32_t id) { return c.delete_instance(batch, &id); }
    bool remove_model(uint32_t model) { return c.delete_model(batch, &model); }
    uint32_t ordinal(uint32_t id) { return c.instance_ordinal(batch, &id); }
    bool less(uint32_t a, uint32_t b) { return c.instance_less(batch, &a, &b); }
    uint32_t request_output(uint32_t id) { return c.request_output(batch, &id); }
    uint32_t cancel_output(uint32_t id) { return c.cancel_output(batch, &id); }
    korvi_routine routine(uint32_t kind) { return c.routine(batch, kind); }

    // The instance's value of a real parameter by key; false when the reader answers false.
    bool read(uint32_t id, const char* key, double& value) {
        // A new reader is opened for each call, so a read after modify() shows the committed
        // value. The tests rely on that.
        return c.get_real(c.read_instance(batch, &id), key, &value);
    }
    double read(uint32_t id, const char* key) {
        double value = -1.0;
        // The success answer is dropped here. If the reader leaves the value alone, the caller
        // gets -1.0, so a parameter that may really be -1.0 needs the overload above.
        read(id, key, value);
        return value;
    }

    const batch_calls& c;
    void* batch;
};

}  // namespace korvi_test
