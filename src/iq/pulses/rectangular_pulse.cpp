/*
 * Turns a tap count and a whole number of samples per symbol into a flat pulse, after checking
 * that it spans at least one symbol.
 */
#include "iq/pulses/rectangular_pulse.hpp"

namespace korvi::iq {

std::int64_t rectangular_pulse_length(std::int32_t samples_per_symbol, std::int32_t tap_count) {
    // 4 taps at 4 samples per symbol count as a full span and give 2, while 9 taps span 8 samples
    // and also give 2 × 2 = 4.
    const std::int64_t span = tap_count == samples_per_symbol ? tap_count : std::int64_t{tap_count} - 1;
    return 2 * (span / samples_per_symbol);
}

design_error design_rectangular_pulse(std::vector<double>& taps, double symbol_rate, std::int32_t samples_per_symbol,
                                      std::int32_t tap_count) {
    // Tested first, because the length divides by samples_per_symbol.
    if (samples_per_symbol < 1) {
        return no_sample_per_symbol(pulse_shape::rectangular, samples_per_symbol);
    }
    const std::int64_t length = rectangular_pulse_length(samples_per_symbol, tap_count);
    if (length < 1) {
        return too_few_taps(pulse_shape::rectangular, samples_per_symbol, tap_count);
    }
    const double symbol_period = 1.0 / symbol_rate;
    taps.assign(static_cast<std::size_t>(tap_count), 1.0 / (static_cast<double>(length) * symbol_period));
    return std::nullopt;
}

}  // namespace korvi::iq
