/*
 * Samples a Gaussian-smoothed symbol pulse as the difference of two error-function terms one
 * symbol apart, after measure_pulse has given the length that fixes its centre.
 */
#include "iq/pulses/gaussian_pulse.hpp"

#include <algorithm>
#include <cmath>

#include "iq/pulses/approx_erf.hpp"
#include "iq/pulses/pulse_length.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {

design_error design_gaussian_pulse(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                   double bandwidth_time, std::int32_t tap_count) {
    const double symbol_period = 1.0 / symbol_rate;
    const double sample_period = 1.0 / sample_rate;
    const pulse_length length = measure_pulse(pulse_shape::gaussian, symbol_period, sample_period, tap_count);
    if (length.error) {
        return length.error;
    }
    const double bandwidth = bandwidth_time / symbol_period;
    // With 31 taps at 10 samples per symbol Lp is 3, so the centre lies at 1.5 T, which is tap 15.
    const double centre = length.symbols * symbol_period / 2.0;
    const double root_ln2 = std::sqrt(portable_log(2.0));
    const double root2 = std::sqrt(2.0);
    // A negative count cast to size_t would be enormous; clamped to 0 it leaves the taps empty and
    // the loop does not run.
    taps.assign(static_cast<std::size_t>(std::max(tap_count, 0)), 0.0);
    for (std::int32_t n = 0; n < tap_count; ++n) {
        const double t = n * sample_period;
        const double a = (t - centre - symbol_period / 2.0) * truncated_two_pi * bandwidth / root_ln2;
        const double b = (t - centre + symbol_period / 2.0) * truncated_two_pi * bandwidth / root_ln2;
        // Q(x) is 0.5 − 0.5 erf(x / √2); the 1.0 used here in place of 0.5 cancels in the
        // difference.
        taps[n] = ((1.0 - 0.5 * approx_erf(a / root2)) - (1.0 - 0.5 * approx_erf(b / root2))) / (2.0 * symbol_period);
    }
    return std::nullopt;
}

}  // namespace korvi::iq
