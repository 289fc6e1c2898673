// Where a name's bytes form UTF-8: names and text parameters are bytes as the netlist gives them
// (a Latin-1 name is a valid netlist word).
#pragma once

#include <cstddef>
#include <string_view>

namespace korvi::client {

// The length of the UTF-8 sequence that starts at text[at] (1 to 4), or 0 when the bytes there
// are not one: a stray continuation byte, a cut sequence, an overlong form, a surrogate or a code
// point beyond U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

}  // namespace korvi::client
