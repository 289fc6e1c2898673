/*
 * Maps symbol indices to points on a circle, looking them up in a table when one was built and
 * computing them otherwise. Both ways go through the same function, so the choice affects speed
 * and not the values.
 */
#include "iq/symbols/psk_mapping.hpp"

#include <cmath>

#include "iq/truncated_constants.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {

psk_points::psk_points(double alphabet_size, double offset_phase, std::size_t symbol_count)
    : alphabet_size_(alphabet_size), offset_phase_(offset_phase) {
    // 8 points for 1000 symbols are tabulated; 1024 points for 100 symbols are not, as the table
    // would cost more than it saves. A NaN size also leaves the table empty.
    if (alphabet_size >= 1.0 && alphabet_size <= static_cast<double>(symbol_count)) {
        table_.resize(static_cast<std::size_t>(alphabet_size));
        for (std::size_t m = 0; m < table_.size(); ++m) table_[m] = point_of(static_cast<std::uint32_t>(m));
    }
}

psk_points::point psk_points::point_of(std::uint32_t index) const {
    const double amplitude = std::sqrt(0.5);
    // Index 1 of 4 without offset gives 6.28318 / 4 = 1.570795, close to a quarter turn.
    const double angle = static_cast<double>(index) * psk_truncated_two_pi / alphabet_size_ + offset_phase_;
    return {amplitude * portable_cos(angle), amplitude * portable_sin(angle)};
}

void psk_points::map(std::span<const std::uint32_t> indices, std::span<double> i, std::span<double> q) const {
    for (std::size_t n = 0; n < indices.size(); ++n) {
        const std::uint32_t m = indices[n];
        // With an empty table this test always fails and each point is computed.
        const point p = m < table_.size() ? table_[m] : point_of(m);
        i[n] = p.i;
        q[n] = p.q;
    }
}

iq_symbols map_psk_symbols(std::span<const std::uint32_t> indices, double alphabet_size, double offset_phase) {
    iq_symbols symbols{std::vector<double>(indices.size()), std::vector<double>(indices.size())};
    psk_points(alphabet_size, offset_phase, indices.size()).map(indices, symbols.i, symbols.q);
    return symbols;
}

}  // namespace korvi::iq
