#pragma once
// Drives one I/Q source batch the way a host does, through the hook servers' C functions only: the
// fake host installed with batch entry 16, one model card, then instances named, set and committed.
// The in-process tests hand it korvi::hook_server, the end-to-end tests the loaded library's export.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "korvi_models.h"
#include "support/fake_host.hpp"

namespace korvi_test {

using hook_lookup = void* (*)(uint32_t kind, uint32_t index);

// One parameter as the host sets it: a real, a text, or the elements of a real vector.
struct setting {
    std::string name;
    std::variant<double, std::string, std::vector<double>> value;
};
using settings = std::vector<setting>;

class instance_driver {
public:
    instance_driver(hook_lookup lookup, void* batch, fake_host& host) : lookup_(lookup), batch_(batch) {
        host.install(batch_, hook<korvi_batch_set_host_callback_fn>(2, KORVI_BATCH_SET_HOST_CALLBACK));
        void* card = hook<korvi_batch_new_model_fn>(2, KORVI_BATCH_NEW_MODEL)(batch_);
        model_ = hook<korvi_modifier_count_fn>(3, KORVI_MODIFIER_COMMIT_MODEL)(card);
        if (model_ == KORVI_NONE) throw std::runtime_error("the model card was rejected");
    }

    // A new instance with these parameters, named when a name is given; answers the commit.
    uint32_t commit(const settings& parameters, const char* name = nullptr) {
        void* modifier = hook<korvi_batch_by_model_fn>(2, KORVI_BATCH_NEW_INSTANCE)(batch_, &model_);
        if (name != nullptr) hook<korvi_modifier_set_name_fn>(3, KORVI_MODIFIER_SET_NAME)(modifier, name);
        for (const setting& s : parameters) set(modifier, s);
        return hook<korvi_modifier_count_fn>(3, KORVI_MODIFIER_COMMIT_INSTANCE)(modifier);
    }

    // Reads back a committed instance; a real is read by its key.
    double real(uint32_t id, const char* key) const {
        double value = 0.0;
        if (!hook<korvi_reader_get_real_fn>(4, KORVI_READER_GET_REAL)(reader(id), key, &value))
            throw std::runtime_error(std::string("no real ") + key);
        return value;
    }

    // The reader answers false for an empty text, which reads back as "".
    std::string text(uint32_t id, const char* name) const {
        const char* value = nullptr;
        return hook<korvi_reader_get_text_fn>(4, KORVI_READER_GET_TEXT)(reader(id), name, &value) ? value : "";
    }

private:
    template <class F>
    F hook(uint32_t kind, uint32_t index) const {
        void* entry = lookup_(kind, index);
        if (entry == nullptr) throw std::runtime_error("no hook server entry");
        return reinterpret_cast<F>(entry);
    }

    void set(void* modifier, const setting& s) const {
        int32_t status = 1;
        if (const double* real = std::get_if<double>(&s.value)) {
            status = hook<korvi_modifier_set_real_fn>(3, KORVI_MODIFIER_SET_REAL)(modifier, s.name.c_str(), *real);
        } else if (const std::string* text = std::get_if<std::string>(&s.value)) {
            status = hook<korvi_modifier_set_text_fn>(3, KORVI_MODIFIER_SET_TEXT)(modifier, s.name.c_str(),
                                                                                 text->c_str());
        } else {
            const auto& elements = std::get<std::vector<double>>(s.value);
            const auto set_element = hook<korvi_modifier_set_vector_element_fn>(3, KORVI_MODIFIER_SET_VECTOR_ELEMENT);
            for (uint32_t i = 0; i < elements.size() && status == 1; ++i)
                status = set_element(modifier, s.name.c_str(), elements[i], i);
        }
        if (status != 1) throw std::runtime_error("parameter " + s.name + " refused");
    }

    void* reader(uint32_t id) const { return hook<korvi_batch_by_id_fn>(2, KORVI_BATCH_READ_INSTANCE)(batch_, &id); }

    hook_lookup lookup_;
    void* batch_;
    uint32_t model_ = KORVI_NONE;
};

}  // namespace korvi_test
