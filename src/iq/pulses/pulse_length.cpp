/*
 * Turns the two periods and the tap count into whole samples per symbol and whole symbols,
 * stopping at the first limit that is broken.
 */
#include "iq/pulses/pulse_length.hpp"

#include <cmath>

namespace korvi::iq {

pulse_length measure_pulse(pulse_shape shape, double symbol_period, double sample_period, std::int32_t tap_count) {
    pulse_length length;
    if ((length.error = check_tap_limit(shape, tap_count))) return length;
    const double samples_per_symbol = symbol_period / sample_period;
    // Written as a negated range so that NaN fails too; the upper bound, 2^31, keeps the cast
    // below within int32.
    if (!(samples_per_symbol >= 1.0 && samples_per_symbol < 2147483648.0)) {
        length.error = no_sample_per_symbol(shape, samples_per_symbol);
        return length;
    }
    length.samples_per_symbol = static_cast<std::int32_t>(samples_per_symbol);
    // A ratio of 10.7 counts as 10, so 35 taps give trunc(34 / 10) = 3 symbols.
    length.symbols = static_cast<std::int32_t>(static_cast<double>(tap_count - 1) / length.samples_per_symbol);
    return length;
}

}  // namespace korvi::iq
