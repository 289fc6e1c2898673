#include "iq/symbols/linear_symbols.hpp"

#include <algorithm>
#include <cassert>

namespace korvi::iq {

linear_symbols::linear_symbols(std::span<const std::uint32_t> indices, const point_mapping& map)
    : size_(indices.size()), indices_(indices), map_(&map) {}

linear_symbols::linear_symbols(const iq_symbols& points)
    : size_(std::min(points.i.size(), points.q.size())), points_(&points) {}

void linear_symbols::read(std::size_t first, std::span<double> i, std::span<double> q) const {
    assert(i.size() == q.size() && first + i.size() <= size_);
    if (points_ != nullptr) {
        const auto from = static_cast<std::ptrdiff_t>(first);
        const auto to = static_cast<std::ptrdiff_t>(first + i.size());
        std::copy(points_->i.begin() + from, points_->i.begin() + to, i.begin());
        std::copy(points_->q.begin() + from, points_->q.begin() + to, q.begin());
        return;
    }
    (*map_)(indices_.subspan(first, i.size()), i, q);
}

iq_symbols linear_symbols::all() const {
    iq_symbols points{std::vector<double>(size_), std::vector<double>(size_)};
    read(0, points.i, points.q);
    return points;
}

}  // namespace korvi::iq
