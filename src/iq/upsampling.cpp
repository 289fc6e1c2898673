/*
 * Spreads a symbol sequence over a sample buffer, one period per symbol. Both public functions
 * pass a small lambda to one shared loop, which clips each symbol's range to the buffer and clears
 * the tail, so they differ only in how they fill one period.
 */
#include "iq/upsampling.hpp"

#include <algorithm>
#include <cassert>

namespace korvi::iq {

namespace {

// Calls fill(symbol value, first sample, samples) for every symbol that starts inside out, then
// zeroes what no symbol covers.
template <typename fill_symbol>
void upsample(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period,
              fill_symbol fill) {
    assert(upsampling_period >= 1);
    const auto period = static_cast<std::size_t>(std::max(upsampling_period, 1));
    std::size_t start = 0;
    for (std::size_t s = 0; s < symbols.size() && start < out.size(); ++s, start += period) {
        fill(symbols[s], out.begin() + static_cast<std::ptrdiff_t>(start), std::min(period, out.size() - start));
    }
    // The last step can carry start past the end: 10 samples, period 4 and 3 symbols fill 4, 4 and
    // 2 samples and leave start at 12, hence the clamp.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(start, out.size())), out.end(), 0.0);
}

}  // namespace

void upsample_hold(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period) {
    upsample(out, symbols, upsampling_period, [](double value, auto first, std::size_t count) {
        std::fill_n(first, count, value);
    });
}

void upsample_zero_stuff(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period) {
    upsample(out, symbols, upsampling_period, [](double value, auto first, std::size_t count) {
        *first = value;
        // The loop calls fill only while start lies inside out, so count is at least 1 and count -
        // 1 cannot wrap.
        std::fill_n(first + 1, count - 1, 0.0);
    });
}

}  // namespace korvi::iq
