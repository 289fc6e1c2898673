#pragma once

#include <cstdint>
#include <vector>

#include "iq/bits/bit_text.hpp"

namespace korvi::iq {

// The value of each symbol's k-bit group, most significant bit first: the symbol index that the
// mappings take, as the random source draws it. Reads only whole groups that the stream holds, so a
// short stream yields fewer than N_sym indices. Precondition: 1 ≤ k ≤ 32.
std::vector<std::uint32_t> symbol_indices_from_bits(const bit_stream& bits, std::int32_t bits_per_symbol,
                                                    std::int32_t symbol_count);

}  // namespace korvi::iq
