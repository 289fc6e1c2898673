#include "boundary/model_registry.hpp"

namespace korvi {

model_registry_map& model_registry() {
    static model_registry_map registry;
    return registry;
}

std::set<device_batch_base*>& live_batch_set() {
    static std::set<device_batch_base*> batches;
    return batches;
}

std::string fold_model_name(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool register_model(std::string_view name, model_factory factory) {
    model_registry()[fold_model_name(name)] = factory;
    return true;
}

}  // namespace korvi
