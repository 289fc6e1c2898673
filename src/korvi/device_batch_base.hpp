#pragma once
// The host's only way into a model: every model card and instance of one model type.
#include <cstdint>

#include "korvi/evaluation.hpp"

namespace korvi {

class topology_base;
class parameter_modifier_base;
class parameter_reader_base;

// The virtual operations stand in the order hosts call them by position. id and model point to
// a 32-bit instance id or model index.
class device_batch_base {
public:
    virtual ~device_batch_base();
    virtual uint32_t reserved_a() const;
    virtual const topology_base* get_topology(uint32_t variant) const = 0;
    virtual uint32_t num_instances() = 0;
    virtual uint32_t preferred_evaluation_kind(uint32_t kind_a, uint32_t kind_b) const = 0;
    virtual parameter_modifier_base* new_model() = 0;
    virtual parameter_modifier_base* new_instance(const uint32_t* model) = 0;
    virtual parameter_modifier_base* modify_model(const uint32_t* model) = 0;
    virtual parameter_modifier_base* modify_instance(const uint32_t* id) = 0;
    virtual parameter_reader_base* read_model(const uint32_t* model) = 0;
    virtual parameter_reader_base* read_instance(const uint32_t* id) = 0;
    virtual uint32_t instance_ordinal(const uint32_t* id) const = 0;
    virtual bool detach_instance(const uint32_t* id) = 0;
    virtual bool delete_instance(const uint32_t* id) = 0;
    virtual bool delete_model(const uint32_t* model) = 0;
    virtual void notify(int32_t code, const char* text) = 0;
    virtual evaluation_routine get_evaluation_routine(uint32_t kind) const = 0;
    virtual bool instance_less(const uint32_t* id_a, const uint32_t* id_b) const = 0;
    virtual void* set_host_callback(uint32_t index, void* value) = 0;
    virtual uint32_t reserved_b() const;
    virtual uint32_t dump_instance(const uint32_t* id) = 0;
    virtual uint32_t request_output(const uint32_t* id) = 0;
    virtual uint32_t cancel_output(const uint32_t* id) = 0;
    virtual uint32_t clear_output_requests() = 0;
    virtual const char* model_type_name() const = 0;
    virtual uint32_t reserved_c() const;
};

}  // namespace korvi
