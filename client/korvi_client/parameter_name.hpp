// The library finds a parameter by its upper-case key, so two names that differ only in letter
// case name the same parameter.
#pragma once

#include <cctype>
#include <string_view>

namespace korvi::client {

inline bool same_parameter_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

}  // namespace korvi::client
