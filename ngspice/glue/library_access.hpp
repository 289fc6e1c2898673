// libkorvi_models.so as the code models reach it: loaded once through the client layer
// (korvi_models.hpp), its exports and every hook entry typed after korvi_models.h.
#pragma once

#include <string>

#include "korvi_models.hpp"

namespace korvi_ngspice {

struct library_access : korvi::client::all_hooks {
    explicit library_access(const korvi::client::library& library)
        : all_hooks(library.get_library_hook_server),
          get_device_batch(library.get_device_batch),
          destroy_device_batch(library.destroy_device_batch) {}

    korvi_get_device_batch_fn get_device_batch;
    korvi_destroy_device_batch_fn destroy_device_batch;
};

// The library, loaded on first use and kept for the life of the simulator; null after the reason
// has been written to `problem`.
const library_access* korvi_library(std::string& problem);

}  // namespace korvi_ngspice
