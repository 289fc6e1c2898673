/*
 * Rescales finished taps in place, by absolute sum or by peak and pulse length. Each function
 * makes its checks before the first write, so a refused pulse keeps its taps.
 */
#include "iq/pulses/tap_normalization.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace korvi::iq {

design_error normalize_abs_sum(std::span<double> taps, pulse_shape shape) {
    double sum = 0.0;
    for (const double tap : taps) {
        sum += std::fabs(tap);
    }
    // An empty span ends here too.
    if (sum == 0.0) {
        return diagnostic{"cannot normalise the $1: its taps are all 0", {std::string(pulse_shape_name(shape))}};
    }
    for (double& tap : taps) {
        tap /= sum;
    }
    return std::nullopt;
}

design_error normalize_peak_length(std::span<double> taps, double upfactor, double symbol_period, pulse_shape shape) {
    const auto tap_count = static_cast<std::int32_t>(taps.size());
    // Written as a negation so that a NaN upfactor is refused as well.
    if (!(upfactor >= 1.0 && upfactor < 2147483648.0)) {
        return no_sample_per_symbol(shape, upfactor);
    }
    // 32 taps at upfactor 8 give 31 / 8 = 3.875, so 3 symbols; a 33rd tap makes it 4.
    const auto symbols = static_cast<std::int32_t>((tap_count - 1) / upfactor);
    if (symbols < 1) {
        // The fewest taps that pass: upfactor 2.5 asks for 3 + 1 = 4.
        return too_few_taps(shape, static_cast<std::int64_t>(std::ceil(upfactor)) + 1, tap_count);
    }
    double peak = 0.0;
    for (const double tap : taps) {
        // Signed comparison: negative taps never set the peak, however large.
        if (tap > peak) {
            peak = tap;
        }
    }
    if (peak == 0.0) {
        return diagnostic{"cannot normalise the $1: no tap is above 0", {std::string(pulse_shape_name(shape))}};
    }
    const double length = symbols * symbol_period;
    for (double& tap : taps) {
        tap = tap / peak / length;
    }
    return std::nullopt;
}

}  // namespace korvi::iq
