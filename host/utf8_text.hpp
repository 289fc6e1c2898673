// Text that a JSON file can hold. Names and text parameters are bytes as the netlist gives them
// (a Latin-1 name is a valid netlist word); JSON needs UTF-8, so the bytes that do not form UTF-8
// are written as the four characters \xHH instead of stopping the run.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "korvi_client/utf8_sequence.hpp"

namespace korvi_host {

using korvi::client::utf8_sequence_length;

// `text` with every byte outside a UTF-8 sequence written as \xHH (upper-case hex).
std::string escaped_utf8(std::string_view text);

// The JSON text of `value`, indented by 2, with every string and key made UTF-8 as above.
std::string json_text(nlohmann::json value);

}  // namespace korvi_host
