/*
 * Decodes a marked text of 0s and 1s into one integer per bit. The needed and available lengths
 * are compared first, which fixes the size of the result; the characters are then decoded, and a
 * short text is finally repeated from its own decoded bits.
 */
#include "iq/bits/bit_text.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace korvi::iq {

namespace {

const char* shorter_text(bit_origin origin) {
    return origin == bit_origin::file ? "The Bitfile is shorter than tstop, using cyclic repetition."
                                      : "The Bitlist is shorter than TRAN stop time, using cyclic repetition.";
}

const char* longer_text(bit_origin origin) {
    return origin == bit_origin::file ? "The TRAN stop time specified is shorter than bitfile used."
                                      : "The TRAN stop time specified is shorter than bitlist used.";
}

}  // namespace

decoded_bits decode_bit_text(std::string_view text, std::int32_t bits_per_symbol, std::int32_t symbol_count,
                             bit_origin origin, bit_source_diagnostics& diagnostics) {
    assert(bits_per_symbol > 0);
    const std::size_t needed =
        static_cast<std::size_t>(std::max(symbol_count, 0)) * static_cast<std::size_t>(bits_per_symbol);
    // The marker takes up one character, so "#101" has 3 bits available.
    const std::size_t available = text.empty() ? 0 : text.size() - 1;

    decoded_bits result;
    result.symbol_count = symbol_count;
    if (needed > available) {
        diagnostics.emit_text(severity_warning, shorter_text(origin));
        result.bits.assign(needed, 0);
    } else {
        diagnostics.emit_text(severity_warning, longer_text(origin));
        result.bits.assign(available, 0);
        // Rounds down to whole symbols: "#10110" with k = 2 gives 2 symbols, and the fifth bit
        // stays in bits without belonging to one.
        result.symbol_count = static_cast<std::int32_t>(available / static_cast<std::size_t>(bits_per_symbol));
    }

    // The first character is taken as the marker even when it is not one.
    if (text.empty() || text.front() != '#') {
        diagnostics.emit_text(severity_error, "The first character of the bitlist has to be #");
    }
    // Both branches above size bits to at least the available count, so i - 1 stays in range. A
    // wrong character leaves its bit 0 and is reported each time it occurs.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '1') {
            result.bits[i - 1] = 1;
        } else if (text[i] != '0') {
            diagnostics.emit_text(severity_error, "The bitlist contains a character different than 0 or 1");
        }
    }

    // Without available bits there is nothing to repeat, and j % available would divide by zero;
    // the bits then stay 0. Otherwise "#101" with 6 bits needed becomes 101101, and a file's trace
    // gets positions 1, 2, 3.
    if (available > 0 && result.bits.size() > available) {
        std::ostream* positions = origin == bit_origin::file ? &diagnostics.trace() : nullptr;
        for (std::size_t j = available; j < result.bits.size(); ++j) {
            const std::size_t source = j % available;
            result.bits[j] = result.bits[source];
            if (positions != nullptr) {
                *positions << source + 1 << '\n';
            }
        }
        if (positions != nullptr) {
            positions->flush();
        }
    }
    return result;
}

}  // namespace korvi::iq
