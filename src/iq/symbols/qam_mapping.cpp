#include "iq/symbols/qam_mapping.hpp"

#include <algorithm>
#include <cmath>

namespace korvi::iq {

// half_mask_ is computed from half_, so the class must declare half_ before it.
qam_points::qam_points(double alphabet_size, std::int32_t bits_per_symbol, double level_spacing)
    : levels_(static_cast<std::int64_t>(std::ceil(std::sqrt(alphabet_size)))),
      // Indices hold at most 32 bits, so a half holds at most 16.
      half_(static_cast<std::uint32_t>(std::clamp(bits_per_symbol / 2, 0, 16))),
      half_mask_((1u << half_) - 1u),
      gray_coupled_(bits_per_symbol != 2),
      level_spacing_(level_spacing) {}

// 4 levels at spacing 2 give −3, −1, 1, 3. The signed 64-bit form keeps the lower half negative.
double qam_points::level(std::uint32_t j) const {
    return static_cast<double>(2 * static_cast<std::int64_t>(j) + 1 - levels_) * level_spacing_ / 2.0;
}

void qam_points::map(std::span<const std::uint32_t> indices, std::span<double> i, std::span<double> q) const {
    for (std::size_t n = 0; n < indices.size(); ++n) {
        const std::uint32_t m = indices[n];
        const std::uint32_t i_index = m >> half_;
        std::uint32_t q_index = m & half_mask_;
        // Odd columns run through Q backwards, so the index order snakes: with 2-bit halves, index
        // 3 is column 1's neighbour at I 0, Q 3, and index 4 is I 1 with Q 0 flipped to 3.
        if (gray_coupled_ && (i_index & 1u) != 0) {
            q_index ^= half_mask_;
        }
        i[n] = level(i_index);
        q[n] = level(q_index);
    }
}

iq_symbols map_qam_symbols(std::span<const std::uint32_t> indices, double alphabet_size, std::int32_t bits_per_symbol,
                           double level_spacing) {
    iq_symbols symbols{std::vector<double>(indices.size()), std::vector<double>(indices.size())};
    qam_points(alphabet_size, bits_per_symbol, level_spacing).map(indices, symbols.i, symbols.q);
    return symbols;
}

}  // namespace korvi::iq
