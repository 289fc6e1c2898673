// What every stem of an instance name must be: one file name inside the output folder (no '/',
// no NUL, no leading '.'), within its bound, and UTF-8. A stem that is not ends the fuzz run.
#pragma once

#include <cstdlib>
#include <string>

#include "result_file_names.hpp"
#include "utf8_text.hpp"

inline std::string checked_stem(const std::string& name) {
    const std::string stem = korvi_host::file_stem(name);
    if (stem.empty() || stem.size() > korvi_host::max_stem_bytes || stem[0] == '.' ||
        stem.find('/') != std::string::npos || stem.find('\0') != std::string::npos ||
        korvi_host::escaped_utf8(stem) != stem)
        std::abort();
    return stem;
}
