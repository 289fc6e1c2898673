#include "iq/zero_stuffed_filter.hpp"

#include <algorithm>
#include <cassert>

namespace korvi::iq {

void filter_zero_stuffed(std::vector<double>& out, std::size_t count, std::span<const double> symbols,
                         std::int32_t upsampling_period, std::size_t lead, std::span<const double> taps, double gain) {
    assert(upsampling_period >= 1);
    const std::ptrdiff_t period = std::max(upsampling_period, 1);
    const auto tap_count = static_cast<std::ptrdiff_t>(taps.size());
    const auto symbol_count = static_cast<std::ptrdiff_t>(symbols.size());
    const std::size_t end = out.size() + count;
    out.reserve(end);

    // An all-zero input: the sum stays +0.0.
    out.insert(out.end(), std::min(lead, count), 0.0 * gain);

    // Output lead + top × Us + phase meets symbol s through tap phase + (top − s) × Us; phase p has
    // taps p, p + Us, .. below N.
    std::vector<std::ptrdiff_t> taps_in_phase(static_cast<std::size_t>(period));
    for (std::ptrdiff_t phase = 0; phase < period; ++phase) {
        taps_in_phase[phase] = phase < tap_count ? (tap_count - 1 - phase) / period + 1 : 0;
    }

    // A symbol period of outputs at a time, gathered locally and appended at once, so that the sums
    // of neighbouring outputs can overlap instead of each waiting on the vector's bookkeeping.
    std::vector<double> block(static_cast<std::size_t>(period));
    for (std::ptrdiff_t top = 0; out.size() < end; ++top) {
        const std::ptrdiff_t newest = std::min(top, symbol_count - 1);
        const std::ptrdiff_t past_end = top - newest;  // stuffed periods since the last symbol
        const auto block_size = static_cast<std::ptrdiff_t>(std::min<std::size_t>(block.size(), end - out.size()));
        for (std::ptrdiff_t phase = 0; phase < block_size; ++phase) {
            const std::ptrdiff_t terms = std::min(newest + 1, taps_in_phase[phase] - past_end);
            double sum = 0.0;
            if (terms > 0) {
                const double* tap = taps.data() + phase + past_end * period;
                const double* symbol = symbols.data() + newest;
                for (std::ptrdiff_t t = 0; t < terms; ++t) {
                    sum += tap[t * period] * symbol[-t];
                }
            }
            block[phase] = sum * gain;
        }
        out.insert(out.end(), block.begin(), block.begin() + block_size);
    }
}

}  // namespace korvi::iq
