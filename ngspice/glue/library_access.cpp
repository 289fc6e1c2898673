#include "library_access.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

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
    std::unique_ptr<korvi::client::library> library;
    std::unique_ptr<library_access> access;
    std::string problem;
};

loaded_library load() {
    loaded_library result;
    try {
        result.library =
            std::make_unique<korvi::client::library>(library_path(), korvi::client::library_lifetime::process);
        result.access = std::make_unique<library_access>(*result.library);
    } catch (const std::exception& e) {
        result.problem = e.what();
    }
    return result;
}

}  // namespace

const library_access* korvi_library(std::string& problem) {
    // The library stays loaded: its process-wide state outlives every batch.
    static const loaded_library* const loaded = new loaded_library(load());
    if (!loaded->access) problem = loaded->problem;
    return loaded->access.get();
}

}  // namespace korvi_ngspice
