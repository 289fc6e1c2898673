#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "iq/bits/random_symbols.hpp"

namespace korvi::iq {

// Amplitude of index m: 2m − M + 1, so the alphabet runs −(M − 1), −(M − 3), .., M − 1.
std::vector<double> map_cpm_symbols(std::span<const std::uint32_t> indices, double alphabet_size);

// The amplitudes of a CPM waveform's symbols, a block at a time where the filter needs them: mapped
// from the symbol indices block by block, so that a waveform drawn at random never holds all its
// indices or amplitudes, or read from amplitudes given whole.
class cpm_amplitudes {
public:
    // Holds the indices by reference.
    cpm_amplitudes(std::span<const std::uint32_t> indices, double alphabet_size);
    // Holds the draw by reference: each read draws its symbols' indices.
    cpm_amplitudes(const symbol_draw& draw, std::size_t count, double alphabet_size);
    // Holds the amplitudes by reference.
    explicit cpm_amplitudes(std::span<const double> amplitudes);

    std::size_t size() const { return size_; }

    // The amplitudes of symbols first .. first + out.size() − 1 (all within size()).
    void read(std::size_t first, std::span<double> out) const;

    // All of them: the amplitudes given whole, or the others written into storage.
    std::span<const double> all(std::vector<double>& storage) const;

private:
    std::size_t size_;
    double alphabet_size_ = 0.0;
    std::span<const std::uint32_t> indices_;
    const symbol_draw* draw_ = nullptr;
    std::span<const double> amplitudes_;
    bool given_ = false;  // amplitudes_ holds them
};

}  // namespace korvi::iq
