#pragma once

#include <string>

#include "iq/bit_source_diagnostics.hpp"

namespace korvi::iq {

// Reads the bit file named bitfile into bitlist, the instance's bit list value, and returns bitlist,
// which is then the bit text to decode with origin file. The file's whitespace-separated tokens are
// joined without separators, appended to bitlist (emptied first, with a warning, when it held a
// list of its own) and echoed to the trace. A file that cannot be opened is reported and leaves
// bitlist unchanged.
const std::string& load_bit_text(const std::string& bitfile, std::string& bitlist,
                                 bit_source_diagnostics& diagnostics);

}  // namespace korvi::iq
