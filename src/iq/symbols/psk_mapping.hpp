#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "iq/symbols/iq_symbols.hpp"

namespace korvi::iq {

// Point of index m: √0.5 × (cos θ, sin θ) with θ = m × 6.28318 / M + offset_phase.
class psk_points {
public:
    // The M points are tabulated when the waveform has at least as many symbols, which saves the sine
    // and cosine per symbol; an index outside the table is computed the same way directly.
    psk_points(double alphabet_size, double offset_phase, std::size_t symbol_count);

    // The points of indices into i and q, as long as indices.
    void map(std::span<const std::uint32_t> indices, std::span<double> i, std::span<double> q) const;

private:
    struct point {
        double i;
        double q;
    };
    point point_of(std::uint32_t index) const;

    double alphabet_size_;
    double offset_phase_;
    std::vector<point> table_;
};

iq_symbols map_psk_symbols(std::span<const std::uint32_t> indices, double alphabet_size, double offset_phase);

}  // namespace korvi::iq
