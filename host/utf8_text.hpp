// Text that a JSON file can hold. Names and text parameters are bytes as the netlist gives them
// (a Latin-1 name is a valid netlist word); JSON needs UTF-8, so the bytes that do not form UTF-8
// are written as the four characters \xHH instead of stopping the run.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace korvi_host {

// The length of the UTF-8 sequence that starts at text[at] (1 to 4), or 0 when the bytes there
// are not one: a stray continuation byte, a cut sequence, an overlong form, a surrogate or a code
// point beyond U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// `text` with every byte outside a UTF-8 sequence written as \xHH (upper-case hex).
std::string escaped_utf8(std::string_view text);

// The JSON text of `value`, indented by 2, with every string and key made UTF-8 as above.
std::string json_text(nlohmann::json value);

}  // namespace korvi_host
