/*
 * Ties each model name to the function that builds its batches, and keeps the set of batches in
 * host hands. Names are folded on the way into the map, so a look-up must fold its key too. Both
 * containers are created inside their accessor on the first call and shared by reference
 * afterwards.
 */
#include "boundary/model_registry.hpp"

#include <utility>

#include "models/iq_sources/iq_source_models.hpp"
#include "models/svpwm/svpwm_model.hpp"

namespace korvi {

namespace {

// The models this library carries, listed here rather than registered from their own files: linking
// the registry links every model.
constexpr std::pair<const char*, model_factory> carried_models[] = {
    {cpm_iq_source::name, &cpm_iq_source::new_batch},
    {psk_iq_source::name, &psk_iq_source::new_batch},
    {qam_iq_source::name, &qam_iq_source::new_batch},
    {svpwm::name, &svpwm::new_batch},
};

}  // namespace

model_registry_map& model_registry() {
    // Built on first call, so even a static initializer in another source file finds the map
    // already filled.
    static model_registry_map registry = [] {
        model_registry_map models;
        for (const auto& [name, factory] : carried_models) models[fold_model_name(name)] = factory;
        return models;
    }();
    return registry;
}

std::set<device_batch_base*>& live_batch_set() {
    static std::set<device_batch_base*> batches;
    return batches;
}

std::string fold_model_name(std::string_view name) {
    std::string folded(name);
    // Plain arithmetic keeps the result independent of the locale: 'Q' is 81 - 65 + 97 = 113, 'q'.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool register_model(std::string_view name, model_factory factory) {
    // A name that folds to an existing key replaces that factory, and the result is still true.
    model_registry()[fold_model_name(name)] = factory;
    return true;
}

}  // namespace korvi
