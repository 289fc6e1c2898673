// Numbers as netlists write them: 4.7k, 2meg, 1e-6, 10us.
#pragma once

#include <optional>
#include <string_view>

namespace korvi_host {

// Parses a number with an optional scale suffix (f p n u m k meg g t, any letter case) followed
// by optional unit letters that carry no meaning ("5kHz", "2us", "10V"). Empty when the text is
// not such a number.
std::optional<double> parse_engineering_value(std::string_view text);

}  // namespace korvi_host
