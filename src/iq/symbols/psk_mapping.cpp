#include "iq/symbols/psk_mapping.hpp"

#include <cmath>
#include <vector>

#include "iq/sample_storage.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {

namespace {

struct psk_point {
    double i;
    double q;
};

psk_point point_of(std::uint32_t index, double alphabet_size, double offset_phase) {
    const double amplitude = std::sqrt(0.5);
    const double angle = static_cast<double>(index) * psk_truncated_two_pi / alphabet_size + offset_phase;
    return {amplitude * portable_cos(angle), amplitude * portable_sin(angle)};
}

}  // namespace

iq_symbols map_psk_symbols(std::span<const std::uint32_t> indices, double alphabet_size, double offset_phase) {
    // The M points are tabulated when there are at least as many symbols, which saves the sine and
    // cosine per symbol; an index outside the table is computed the same way directly.
    std::vector<psk_point> table;
    if (alphabet_size >= 1.0 && alphabet_size <= static_cast<double>(indices.size())) {
        table.resize(static_cast<std::size_t>(alphabet_size));
        for (std::size_t m = 0; m < table.size(); ++m) {
            table[m] = point_of(static_cast<std::uint32_t>(m), alphabet_size, offset_phase);
        }
    }
    iq_symbols symbols;
    reserve_samples(symbols.i, indices.size());
    reserve_samples(symbols.q, indices.size());
    for (const std::uint32_t m : indices) {
        const psk_point point = m < table.size() ? table[m] : point_of(m, alphabet_size, offset_phase);
        symbols.i.push_back(point.i);
        symbols.q.push_back(point.q);
    }
    return symbols;
}

}  // namespace korvi::iq
