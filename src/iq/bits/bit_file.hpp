#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "iq/bits/bit_source_diagnostics.hpp"

namespace korvi::iq {

// The largest bit file, in bytes, read for a stop time that needs needed_bits bits: the marker and
// every needed bit with one separator each, plus a fixed allowance for a longer text to echo.
std::uint64_t bit_file_byte_limit(std::int64_t needed_bits);

// Reads the bit file named bitfile into bitlist, the instance's bit list value, which is then the bit
// text to decode with origin file. The file's whitespace-separated tokens are joined without
// separators, replace bitlist (with a warning when it held a list of its own) and are echoed to the
// trace. A file that cannot be opened is reported and leaves bitlist unchanged. Answers the reason,
// to report at severity 4, when the file is not a regular file, exceeds byte_limit or cannot be read;
// bitlist is then unchanged.
std::optional<std::string> load_bit_text(const std::string& bitfile, std::string& bitlist, std::uint64_t byte_limit,
                                         bit_source_diagnostics& diagnostics);

}  // namespace korvi::iq
