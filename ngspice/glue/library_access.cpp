#include "library_access.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <optional>

namespace korvi_ngspice {
namespace {

const char* const library_file = "libkorvi_models.so";

// Next to the code-model library first, so an installed pair travels together; then one folder up
// (cmake --install puts korvi.cm into LIBDIR/ngspice, the library into LIBDIR); then where the
// build put it.
std::string library_path() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&library_path), &self) && self.dli_fname) {
        std::filesystem::path folder = std::filesystem::path(self.dli_fname).parent_path();
        for (const std::filesystem::path& candidate : {folder / library_file, folder.parent_path() / library_file}) {
            std::error_code error;
            if (std::filesystem::exists(candidate, error)) return candidate.string();
        }
    }
    return KORVI_LIBRARY_PATH;
}

struct loaded_library {
    std::optional<library_access> access;
    std::string problem;
};

loaded_library load() {
    loaded_library result;
    std::string path = library_path();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.problem = std::string("cannot load the model library: ") + dlerror();
        return result;
    }
    auto symbol = [&](const char* name) { return dlsym(handle, name); };
    auto version = reinterpret_cast<korvi_get_version_fn>(symbol("get_version"));
    auto hook_server = reinterpret_cast<korvi_get_library_hook_server_fn>(symbol("get_library_hook_server"));
    library_access a{};
    a.get_device_batch = reinterpret_cast<korvi_get_device_batch_fn>(symbol("get_device_batch"));
    a.destroy_device_batch = reinterpret_cast<korvi_destroy_device_batch_fn>(symbol("destroy_device_batch"));
    if (!version || !hook_server || !a.get_device_batch || !a.destroy_device_batch) {
        result.problem = path + " lacks the exports of a korvi model library";
        return result;
    }
    if (version() != KORVI_VERSION) {
        result.problem = path + " has an interface version other than 0x60000";
        return result;
    }
    bool complete = true;
    auto hook = [&](auto& into, uint32_t kind, uint32_t index) {
        void* function = hook_server(kind, index);
        complete = complete && function;
        into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(function);
    };
    hook(a.num_unknowns, KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_UNKNOWNS);
    hook(a.num_sources, KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_SOURCES);
    hook(a.num_nodes, KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_NODES);
    hook(a.num_outputs, KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_NUM_OUTPUTS);
    hook(a.stamp_at, KORVI_HOOK_TOPOLOGY, KORVI_TOPOLOGY_STAMP_AT);
    hook(a.stamp_entries, KORVI_HOOK_STAMP, KORVI_STAMP_NUM_ENTRIES);
    hook(a.get_topology, KORVI_HOOK_BATCH, KORVI_BATCH_GET_TOPOLOGY);
    hook(a.new_model, KORVI_HOOK_BATCH, KORVI_BATCH_NEW_MODEL);
    hook(a.new_instance, KORVI_HOOK_BATCH, KORVI_BATCH_NEW_INSTANCE);
    hook(a.request_output, KORVI_HOOK_BATCH, KORVI_BATCH_REQUEST_OUTPUT);
    hook(a.notify, KORVI_HOOK_BATCH, KORVI_BATCH_NOTIFY);
    hook(a.evaluation_routine, KORVI_HOOK_BATCH, KORVI_BATCH_EVALUATION_ROUTINE);
    hook(a.set_host_callback, KORVI_HOOK_BATCH, KORVI_BATCH_SET_HOST_CALLBACK);
    hook(a.preferred_evaluation_kind, KORVI_HOOK_BATCH, KORVI_BATCH_PREFERRED_EVALUATION_KIND);
    hook(a.set_real, KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_REAL);
    hook(a.set_text, KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_TEXT);
    hook(a.commit_model, KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_MODEL);
    hook(a.commit_instance, KORVI_HOOK_MODIFIER, KORVI_MODIFIER_COMMIT_INSTANCE);
    hook(a.has_parameter, KORVI_HOOK_MODIFIER, KORVI_MODIFIER_HAS_PARAMETER);
    hook(a.set_name, KORVI_HOOK_MODIFIER, KORVI_MODIFIER_SET_NAME);
    if (!complete) {
        result.problem = path + " does not serve every hook the code models use";
        return result;
    }
    result.access = a;
    return result;
}

}  // namespace

const library_access* korvi_library(std::string& problem) {
    // The library stays loaded: its process-wide state outlives every batch.
    static const loaded_library loaded = load();
    if (!loaded.access) problem = loaded.problem;
    return loaded.access ? &*loaded.access : nullptr;
}

}  // namespace korvi_ngspice
