#include "iq/symbols/linear_symbols.hpp"

#include <algorithm>
#include <array>
#include <cassert>

namespace korvi::iq {

// Only the address of map is kept. A lambda passed directly would become a temporary std::function
// that is gone after the statement, so the caller must keep a named one alive.
linear_symbols::linear_symbols(std::span<const std::uint32_t> indices, const point_mapping& map)
    : size_(indices.size()), indices_(indices), map_(&map) {}

linear_symbols::linear_symbols(const symbol_draw& draw, std::size_t count, const point_mapping& map)
    : size_(count), draw_(&draw), map_(&map) {}

linear_symbols::linear_symbols(const iq_symbols& points)
    : size_(std::min(points.i.size(), points.q.size())), points_(&points) {}

void linear_symbols::read(std::size_t first, std::span<double> i, std::span<double> q) const {
    // Disappears when NDEBUG is defined, so keeping to the range is the caller's duty.
    assert(i.size() == q.size() && first + i.size() <= size_);
    if (points_ != nullptr) {
        const auto from = static_cast<std::ptrdiff_t>(first);
        const auto to = static_cast<std::ptrdiff_t>(first + i.size());
        std::copy(points_->i.begin() + from, points_->i.begin() + to, i.begin());
        std::copy(points_->q.begin() + from, points_->q.begin() + to, q.begin());
        return;
    }
    if (draw_ != nullptr) {
        // A few thousand bytes of indices at a time, in the first-level cache.
        std::array<std::uint32_t, 512> indices;
        // 1000 symbols are drawn as 512 and then 488, each piece mapped to the same offsets of i
        // and q.
        for (std::size_t at = 0; at < i.size(); at += indices.size()) {
            const std::size_t count = std::min(indices.size(), i.size() - at);
            const std::span<std::uint32_t> piece(indices.data(), count);
            draw_->fill(first + at, piece);
            (*map_)(piece, i.subspan(at, count), q.subspan(at, count));
        }
        return;
    }
    (*map_)(indices_.subspan(first, i.size()), i, q);
}

iq_symbols linear_symbols::all() const {
    // Sized beforehand because read writes through spans and cannot grow a vector.
    iq_symbols points{std::vector<double>(size_), std::vector<double>(size_)};
    read(0, points.i, points.q);
    return points;
}

}  // namespace korvi::iq
