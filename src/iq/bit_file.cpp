/*
 * Replaces the caller's bit text with a file's content, or keeps it when the file cannot be
 * opened; the returned reference is to the caller's own string.
 */
#include "iq/bit_file.hpp"

#include <fstream>

namespace korvi::iq {

const std::string& load_bit_text(const std::string& bitfile, std::string& bitlist,
                                 bit_source_diagnostics& diagnostics) {
    std::ifstream file(bitfile);
    if (!file) {
        diagnostics.emit_message(severity_warning, "Bitfile($1) not found.", bitfile);
        return bitlist;
    }
    if (!bitlist.empty()) {
        diagnostics.emit_text(severity_warning, "Both bitlist and bitfile given, bitfile used.");
        bitlist.clear();
    }
    std::string token;
    // Extraction skips whitespace, so "01 1" and "0" on separate lines join to "0110".
    while (file >> token) {
        bitlist += token;
    }
    diagnostics.trace() << bitlist << std::endl;
    return bitlist;
}

}  // namespace korvi::iq
