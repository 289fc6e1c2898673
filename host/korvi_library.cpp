/*
 * Works out the library's default location from the running executable, so the result does not
 * depend on the working directory. When no candidate exists it returns the bare file name.
 */
#include "korvi_library.hpp"

#include <filesystem>

namespace korvi_host {
namespace {

const char* const library_file = "libkorvi_models.so";

}  // namespace

std::string default_library_path() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const auto& candidate : {exe.parent_path() / library_file, exe.parent_path() / ".." / "src" / library_file,
                                      exe.parent_path() / KORVI_HOST_LIBRARY_FROM_BIN / library_file}) {
            // With the error code argument a candidate that cannot be examined counts as absent
            // instead of throwing.
            if (std::filesystem::exists(candidate, error)) return candidate.lexically_normal().string();
        }
    }
    return library_file;
}

}  // namespace korvi_host
