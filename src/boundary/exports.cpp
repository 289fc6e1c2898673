// The eight functions a host finds in the shared library; nothing else leaves it.
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>

#include "boundary/hook_servers.hpp"
#include "boundary/model_registry.hpp"
#include "korvi/device_batch_base.hpp"
#include "korvi_models.h"

#define KORVI_EXPORT extern "C" __attribute__((visibility("default")))

KORVI_EXPORT uint32_t num_models_supported(void) { return static_cast<uint32_t>(korvi::model_registry().size()); }

KORVI_EXPORT const char* model_name(uint32_t index) {
    const auto& registry = korvi::model_registry();
    if (index >= registry.size()) return nullptr;
    return std::next(registry.begin(), index)->first.c_str();
}

KORVI_EXPORT void* get_device_batch(const char* model) {
    if (model == nullptr) return nullptr;
    const auto& registry = korvi::model_registry();
    const auto found = registry.find(korvi::fold_model_name(model));
    if (found == registry.end()) return nullptr;
    try {
        std::unique_ptr<korvi::device_batch_base> batch(found->second());
        korvi::live_batch_set().insert(batch.get());
        return batch.release();
    } catch (...) {
        // Nothing is thrown across the boundary: a batch that cannot be built is no batch.
        return nullptr;
    }
}

KORVI_EXPORT void destroy_device_batch(void* batch) {
    auto* the_batch = static_cast<korvi::device_batch_base*>(batch);
    korvi::live_batch_set().erase(the_batch);
    delete the_batch;
}

KORVI_EXPORT void* get_library_hook_server(uint32_t kind, uint32_t index) { return korvi::hook_server(kind, index); }

KORVI_EXPORT uint32_t get_version(void) { return KORVI_VERSION; }

// Both answers are fixed by the host interface, not read from this build: a debug or sanitizer build
// answers "Release" too, and the library g++ builds answers "msvc".
KORVI_EXPORT const char* get_build_type(void) { return "Release"; }

KORVI_EXPORT const char* get_compiler_name(void) { return "msvc"; }
