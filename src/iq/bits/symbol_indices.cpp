/*
 * Packs a flat run of bits into one integer per symbol, with one iterator running on across the
 * groups.
 */
#include "iq/bits/symbol_indices.hpp"

#include <algorithm>
#include <cassert>

namespace korvi::iq {

std::vector<std::uint32_t> symbol_indices_from_bits(const bit_stream& bits, std::int32_t bits_per_symbol,
                                                    std::int32_t symbol_count) {
    assert(bits_per_symbol >= 1 && bits_per_symbol <= 32);
    const auto k = static_cast<std::size_t>(bits_per_symbol);
    // The division keeps the iterator inside the stream: 7 bits with k = 3 give at most 2 indices.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(symbol_count, 0)), bits.size() / k);
    std::vector<std::uint32_t> indices(count);
    auto bit = bits.begin();
    for (std::uint32_t& index : indices) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < k; ++b, ++bit) {
            // The bits 1, 1, 0 build 1, 3, 6.
            value = (value << 1) | (*bit & 1u);
        }
        index = value;
    }
    return indices;
}

}  // namespace korvi::iq
