/*
 * Samples a raised cosine into the taps once measure_pulse has turned the rates and the tap count
 * into whole symbols; on either error the caller's taps stay as they were.
 */
#include "iq/pulses/cosine_pulse.hpp"

#include <cmath>

#include "iq/pulses/pulse_length.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {

design_error design_cosine_pulse(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                 std::int32_t tap_count) {
    const double symbol_period = 1.0 / symbol_rate;
    const double sample_period = 1.0 / sample_rate;
    const pulse_length length = measure_pulse(pulse_shape::cosine, symbol_period, sample_period, tap_count);
    if (length.error) {
        return length.error;
    }
    // With 10 samples per symbol, 10 taps give trunc(9 / 10) = 0 symbols and the message asks for
    // 11. Going on would divide by an arch length of zero.
    if (length.symbols < 1) {
        return too_few_taps(pulse_shape::cosine, std::int64_t{length.samples_per_symbol} + 1, tap_count);
    }
    const double arch_length = length.symbols * symbol_period;
    taps.assign(static_cast<std::size_t>(tap_count), 0.0);
    for (std::int32_t n = 0; n < tap_count; ++n) {
        // Zero at n = 0 and 2 / (2 Lp T) = 1 / (Lp T) halfway along the arch.
        taps[n] = (1.0 - portable_cos(truncated_two_pi * n * sample_period / arch_length)) /
                  (2.0 * length.symbols * symbol_period);
    }
    return std::nullopt;
}

}  // namespace korvi::iq
