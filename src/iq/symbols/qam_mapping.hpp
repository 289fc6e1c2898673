#pragma once

#include <cstdint>
#include <span>

#include "iq/symbols/iq_symbols.hpp"

namespace korvi::iq {

// Square constellation of L = ceil(√M) levels per axis, level j = (2j + 1 − L) × d / 2. With
// h = k / 2, the I level is the first h bits of the index; the Q level is the last h bits, inverted
// when the last bit of the first half is 1 (the Gray coupling of the two halves), except for M = 4,
// whose two bits select I and Q directly.
// Precondition (odd k is rejected by the model): k even. An odd k still stays inside the index.
class qam_points {
public:
    qam_points(double alphabet_size, std::int32_t bits_per_symbol, double level_spacing);

    // The points of indices into i and q, as long as indices.
    void map(std::span<const std::uint32_t> indices, std::span<double> i, std::span<double> q) const;

private:
    double level(std::uint32_t j) const;

    std::int64_t levels_;
    std::uint32_t half_;
    std::uint32_t half_mask_;
    bool gray_coupled_;
    double level_spacing_;
};

iq_symbols map_qam_symbols(std::span<const std::uint32_t> indices, double alphabet_size, std::int32_t bits_per_symbol,
                           double level_spacing);

}  // namespace korvi::iq
