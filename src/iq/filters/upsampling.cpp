#include "iq/filters/upsampling.hpp"

#include <algorithm>
#include <cassert>

namespace korvi::iq {

namespace {

// Calls append(symbol value, samples) for every symbol that starts within count, then appends the
// zeros that no symbol covers.
template <typename append_symbol>
void upsample(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
              std::size_t count, append_symbol append) {
    assert(upsampling_period >= 1);
    const auto period = static_cast<std::size_t>(std::max(upsampling_period, 1));
    out.reserve(out.size() + count);
    std::size_t start = 0;
    for (std::size_t s = 0; s < symbols.size() && start < count; ++s, start += period) {
        append(symbols[s], std::min(period, count - start));
    }
    out.insert(out.end(), count - std::min(start, count), 0.0);
}

}  // namespace

void upsample_hold(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                   std::size_t count) {
    upsample(out, symbols, upsampling_period, count,
             [&out](double value, std::size_t samples) { out.insert(out.end(), samples, value); });
}

void upsample_zero_stuff(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                         std::size_t count) {
    upsample(out, symbols, upsampling_period, count, [&out](double value, std::size_t samples) {
        out.push_back(value);
        out.insert(out.end(), samples - 1, 0.0);
    });
}

}  // namespace korvi::iq
