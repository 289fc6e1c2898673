#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "iq/bits/random_symbols.hpp"
#include "iq/symbols/iq_symbols.hpp"

namespace korvi::iq {

// The I and Q points of a PSK or QAM waveform's symbols, a block at a time where the assembly needs
// them: mapped from the symbol indices block by block, so that a long waveform never holds all its
// points (and, when they are drawn at random, never all its indices), or read from points given whole.
class linear_symbols {
public:
    // map(indices, i, q) writes the points of the indices into i and q, as long as indices.
    using point_mapping =
        std::function<void(std::span<const std::uint32_t> indices, std::span<double> i, std::span<double> q)>;

    // Holds the indices and the mapping by reference.
    linear_symbols(std::span<const std::uint32_t> indices, const point_mapping& map);
    // Holds the draw and the mapping by reference: each read draws its symbols' indices.
    linear_symbols(const symbol_draw& draw, std::size_t count, const point_mapping& map);
    // Holds the points by reference; as many symbols as the shorter of I and Q has.
    explicit linear_symbols(const iq_symbols& points);

    std::size_t size() const { return size_; }

    // The points of symbols first .. first + i.size() − 1 (q as long as i, all within size()).
    void read(std::size_t first, std::span<double> i, std::span<double> q) const;

    iq_symbols all() const;

private:
    std::size_t size_;
    std::span<const std::uint32_t> indices_;
    const symbol_draw* draw_ = nullptr;
    const point_mapping* map_ = nullptr;
    const iq_symbols* points_ = nullptr;
};

}  // namespace korvi::iq
