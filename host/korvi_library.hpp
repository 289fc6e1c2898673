// The model library as the host reaches it: dlopen, the eight exports and the forwarding
// functions of its hook servers, each typed by the client layer (korvi_models.hpp) after
// korvi_models.h. Nothing else of the library is known.
#pragma once

#include <string>
#include <vector>

#include "korvi_models.hpp"

namespace korvi_host {

using korvi::client::batch_hooks;
using korvi::client::library_error;
using korvi::client::modifier_hooks;
using korvi::client::reader_hooks;
using korvi::client::stamp_hooks;
using korvi::client::topology_hooks;

class korvi_library {
public:
    // Loads the library and fetches every export and every hook-server entry; throws
    // library_error when any of them is missing or the version is not the one the header states.
    // The library stays loaded until the process ends: some of its process-wide state (the
    // message lock) is made on first use and never freed, so unloading it early only orphans it.
    explicit korvi_library(const std::string& path) : library_(path, korvi::client::library_lifetime::process) {}
    korvi_library(const korvi_library&) = delete;
    korvi_library& operator=(const korvi_library&) = delete;

    const std::string& path() const { return library_.path(); }
    std::vector<std::string> model_names() const { return library_.model_names(); }
    void* get_device_batch(const std::string& model) const { return library_.get_device_batch(model.c_str()); }
    void destroy_device_batch(void* batch) const { library_.destroy_device_batch(batch); }

private:
    korvi::client::library library_;

public:
    const stamp_hooks& stamp = library_.hooks.stamp;
    const topology_hooks& topology = library_.hooks.topology;
    const batch_hooks& batch = library_.hooks.batch;
    const modifier_hooks& modifier = library_.hooks.modifier;
    const reader_hooks& reader = library_.hooks.reader;
};

// Where the library is looked for when --library is not given: next to the executable, then in
// ../src relative to it (the build tree), then in the library folder of its install prefix, then by
// name through the loader.
std::string default_library_path();

}  // namespace korvi_host
