#include "iq/zero_stuffed_filter.hpp"

#include <algorithm>
#include <cassert>
#include <vector>

namespace korvi::iq {

void filter_zero_stuffed(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period,
                         std::size_t lead, std::span<const double> taps, double gain) {
    assert(upsampling_period >= 1);
    const std::ptrdiff_t period = std::max(upsampling_period, 1);
    const auto tap_count = static_cast<std::ptrdiff_t>(taps.size());
    const auto symbol_count = static_cast<std::ptrdiff_t>(symbols.size());

    // An all-zero input: the sum stays +0.0.
    const std::size_t lead_end = std::min(lead, out.size());
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(lead_end), 0.0 * gain);

    // Output lead + top × Us + phase meets symbol s through tap phase + (top − s) × Us; phase p has
    // taps p, p + Us, .. below N.
    std::vector<std::ptrdiff_t> taps_in_phase(static_cast<std::size_t>(period));
    for (std::ptrdiff_t phase = 0; phase < period; ++phase) {
        taps_in_phase[phase] = phase < tap_count ? (tap_count - 1 - phase) / period + 1 : 0;
    }

    std::size_t n = lead_end;
    for (std::ptrdiff_t top = 0; n < out.size(); ++top) {
        const std::ptrdiff_t newest = std::min(top, symbol_count - 1);
        const std::ptrdiff_t past_end = top - newest;  // stuffed periods since the last symbol
        for (std::ptrdiff_t phase = 0; phase < period && n < out.size(); ++phase, ++n) {
            const std::ptrdiff_t terms = std::min(newest + 1, taps_in_phase[phase] - past_end);
            double sum = 0.0;
            if (terms > 0) {
                const double* tap = taps.data() + phase + past_end * period;
                const double* symbol = symbols.data() + newest;
                for (std::ptrdiff_t t = 0; t < terms; ++t) {
                    sum += tap[t * period] * symbol[-t];
                }
            }
            out[n] = sum * gain;
        }
    }
}

}  // namespace korvi::iq
