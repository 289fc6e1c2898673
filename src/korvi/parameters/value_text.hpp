#pragma once
// The fixed renderings of values as text: inside messages (a default output stream: %g, six
// significant digits) and when a real is handed to a text parameter (17 significant digits).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace korvi {

// One argument of a message template.
using message_argument = std::variant<std::string_view, int32_t, uint32_t, int64_t, uint64_t, bool, double>;

void append_rendering(std::string& out, const message_argument& argument);

// The conversion of a real handed to a text parameter: reads back to the same double.
std::string real_to_text(double value);

}  // namespace korvi
