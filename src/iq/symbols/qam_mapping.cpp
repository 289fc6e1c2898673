#include "iq/symbols/qam_mapping.hpp"

#include <algorithm>
#include <cmath>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

iq_symbols map_qam_symbols(std::span<const std::uint32_t> indices, double alphabet_size, std::int32_t bits_per_symbol,
                           double level_spacing) {
    const auto levels = static_cast<std::int64_t>(std::ceil(std::sqrt(alphabet_size)));
    // Indices hold at most 32 bits, so a half holds at most 16.
    const auto half = static_cast<std::uint32_t>(std::clamp(bits_per_symbol / 2, 0, 16));
    const std::uint32_t half_mask = (1u << half) - 1u;
    const bool gray_coupled = bits_per_symbol != 2;
    const auto level = [&](std::uint32_t j) {
        return static_cast<double>(2 * static_cast<std::int64_t>(j) + 1 - levels) * level_spacing / 2.0;
    };

    iq_symbols symbols;
    reserve_samples(symbols.i, indices.size());
    reserve_samples(symbols.q, indices.size());
    for (const std::uint32_t m : indices) {
        const std::uint32_t i_index = m >> half;
        std::uint32_t q_index = m & half_mask;
        if (gray_coupled && (i_index & 1u) != 0) {
            q_index ^= half_mask;
        }
        symbols.i.push_back(level(i_index));
        symbols.q.push_back(level(q_index));
    }
    return symbols;
}

}  // namespace korvi::iq
