#pragma once
// The built shared library loaded the way a host loads it, reached only through its exports and the
// hook servers' C functions.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "korvi_models.h"

namespace korvi_test {

class loaded_library {
public:
    explicit loaded_library(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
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
        void* found = dlsym(handle_, name);
        if (found == nullptr) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<F>(found);
    }

    void* handle_;
};

// The library this build made, loaded on first use and kept until the process ends, as a host keeps
// it: unloading would take the library's never-destroyed objects and the OpenMP runtime's start-up
// allocation with it, which a leak check then reports.
loaded_library& library();

}  // namespace korvi_test
