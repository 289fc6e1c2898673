/*
 * Opens a shared library with the dynamic loader and looks up its eight exports by name in the
 * constructor, so an object that exists has all of them. Callers use the exports as public
 * function pointers, and reach the hook functions by kind and index through one of those exports.
 * The destructor unloads the library, so no pointer obtained here may be called after it.
 */
#pragma once
// Loads the built shared library the way a host does and reaches it only through its exports and
// the hook servers' C functions.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "korvi_models.h"

namespace korvi_test {

class loaded_library {
public:
    // RTLD_NOW resolves the library's undefined functions during the load, so a missing one fails
    // here and not at a later call. RTLD_LOCAL keeps its symbols from resolving references in
    // libraries loaded afterwards.
    explicit loaded_library(const char* path = KORVI_LIBRARY_PATH) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
        num_models_supported = symbol<korvi_num_models_supported_fn>("num_models_supported");
        model_name = symbol<korvi_model_name_fn>("model_name");
        get_device_batch = symbol<korvi_get_device_batch_fn>("get_device_batch");
        destroy_device_batch = symbol<korvi_destroy_device_batch_fn>("destroy_device_batch");
        get_library_hook_server = symbol<korvi_get_library_hook_server_fn>("get_library_hook_server");
        get_version = symbol<korvi_get_version_fn>("get_version");
        get_build_type = symbol<korvi_get_build_type_fn>("get_build_type");
        get_compiler_name = symbol<korvi_get_compiler_name_fn>("get_compiler_name");
    }
    ~loaded_library() { dlclose(handle_); }
    loaded_library(const loaded_library&) = delete;
    loaded_library& operator=(const loaded_library&) = delete;

    // The C function of entry `index` of hook kind `kind`, typed as F.
    template <class F>
    F hook(uint32_t kind, uint32_t index) const {
        // The cast is unchecked: F must be the entry's real signature.
        return reinterpret_cast<F>(get_library_hook_server(kind, index));
    }

    korvi_num_models_supported_fn num_models_supported;
    korvi_model_name_fn model_name;
    korvi_get_device_batch_fn get_device_batch;
    korvi_destroy_device_batch_fn destroy_device_batch;
    korvi_get_library_hook_server_fn get_library_hook_server;
    korvi_get_version_fn get_version;
    korvi_get_build_type_fn get_build_type;
    korvi_get_compiler_name_fn get_compiler_name;

private:
    template <class F>
    F symbol(const char* name) {
        // A null address counts as a missing export.
        void* found = dlsym(handle_, name);
        if (found == nullptr) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<F>(found);
    }

    void* handle_;
};

}  // namespace korvi_test
