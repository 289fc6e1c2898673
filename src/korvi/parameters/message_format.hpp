#pragma once
// Message templates with numbered placeholders "$1" to "$9".
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "korvi/parameters/value_text.hpp"

namespace korvi {

// "$k" with 1 <= k <= N renders argument k; "$0" and "$k" with k > N vanish; "$$" gives one "$";
// a "$" before any other byte, or as the last byte, stays.
std::string format_message(std::string_view template_text, std::span<const message_argument> arguments);
std::string format_message(std::string_view template_text, std::initializer_list<message_argument> arguments);

}  // namespace korvi
