#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "iq/bits/bit_source_diagnostics.hpp"

namespace korvi::iq {

// One value per bit, each 0 or 1; symbol s takes bits s×k .. s×k + k − 1, most significant first.
using bit_stream = std::vector<std::uint32_t>;

// Where a bit text came from; selects the wording of two messages, and the file origin echoes the
// positions of cyclic repetition to the trace.
enum class bit_origin { file, list };

struct decoded_bits {
    bit_stream bits;
    std::int32_t symbol_count = 0;
};

// Decodes "#" followed by one '0' or '1' per bit. A text shorter than the N_sym × k bits needed is
// repeated cyclically up to that length; a text at least that long is kept whole and the symbol
// count becomes (bits available) / k. Every problem is reported and decoding goes on.
// Precondition: k > 0.
decoded_bits decode_bit_text(std::string_view text, std::int32_t bits_per_symbol, std::int32_t symbol_count,
                             bit_origin origin, bit_source_diagnostics& diagnostics);

}  // namespace korvi::iq
