#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace korvi::iq {

using diagnostic_argument = std::variant<std::string, std::int64_t, double>;

// A message of the synthesis, left unformatted: the model renders it through the framework's
// template path, numbers free of the host's locale and the template as the message key.
struct diagnostic {
    const char* template_text;  // a string literal with "$1" .. "$9"; its address is the key
    std::vector<diagnostic_argument> arguments;
};

}  // namespace korvi::iq
