// The library finds a parameter by its upper-case key, so two names that differ only in letter
// case name the same parameter.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace korvi::client {

inline bool same_parameter_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

// The key a reader finds a real parameter by: the name with a to z raised to A to Z.
inline std::string parameter_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace korvi::client
