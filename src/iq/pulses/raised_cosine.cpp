/*
 * Designs raised-cosine and root-raised-cosine filters by frequency sampling. Both entry points go
 * through one routine, which sets the spectrum at N evenly spaced frequencies, gives it a linear
 * phase, mirrors it into the upper half and transforms it back into taps. The shape only selects
 * the roll-off curve and the name in errors, and a refused design leaves the taps untouched.
 */
#include "iq/pulses/raised_cosine.hpp"

#include <cmath>
#include <string>

#include "iq/pulses/frequency_sampling_transform.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {

namespace {

design_error design_spectrum(pulse_shape shape, std::vector<double>& taps, double symbol_rate, double sample_rate,
                             std::int32_t tap_count, double roll_off) {
    // Tested before anything else because the count is a divisor below and sizes the vectors.
    if (tap_count < 1) {
        return diagnostic{"$1 needs at least 1 tap (nTaps = $2)",
                          {std::string(pulse_shape_name(shape)), std::int64_t{tap_count}}};
    }
    if (auto too_many = check_tap_limit(shape, tap_count)) return too_many;
    const double symbol_period = 1.0 / symbol_rate;
    const double sample_period = 1.0 / sample_rate;
    // Last point that has a mirror partner: N = 7 and N = 8 both give 3, pairing points 1 to 3
    // with 6 to 4 and with 7 to 5.
    const std::int32_t half = (tap_count - 1) / 2;
    const double frequency_step = 1.0 / (tap_count * sample_period);
    const double pass_edge = (1.0 - roll_off) / (2.0 * symbol_period);
    const double stop_edge = (1.0 + roll_off) / (2.0 * symbol_period);

    // Zero-initialised: with an even N the point at N/2, which has no partner, stays zero.
    std::vector<double> real(static_cast<std::size_t>(tap_count), 0.0);
    std::vector<double> imaginary(static_cast<std::size_t>(tap_count), 0.0);
    for (std::int32_t m = 0; m <= half; ++m) {
        const double frequency = m * frequency_step;
        double magnitude = 0.0;
        // The order of the tests matters for a roll-off of 0: both edges then coincide, this
        // branch takes the edge itself, and the division by roll_off is never reached.
        if (frequency <= pass_edge) {
            magnitude = 1.0;
        } else if (frequency <= stop_edge) {
            // x runs from 0 at the pass edge to about π/2 at the stop edge. Midway, at 1 / (2T),
            // it is π/4, giving 0.5 for the raised cosine and its square root, 0.707, for the root
            // form.
            const double x = (2.0 * symbol_period * frequency - 1.0 + roll_off) * truncated_pi / (4.0 * roll_off);
            const double c = portable_cos(x);
            magnitude = shape == pulse_shape::root_raised_cosine ? std::fabs(c) : c * c;
        }
        // Linear phase equal to a delay of (N − 1) / 2 samples, which puts the pulse in the middle
        // of the taps instead of at tap 0.
        const double phase = -truncated_pi * (tap_count - 1) * frequency * sample_period;
        const sine_cosine w = portable_sincos(phase);
        real[m] = magnitude * w.cos;
        imaginary[m] = magnitude * w.sin;
    }
    // X[N − m] = conj X[m] keeps the taps real and symmetric for odd and even N alike.
    for (std::int32_t m = 1; m <= half; ++m) {
        real[tap_count - m] = real[m];
        imaginary[tap_count - m] = -imaginary[m];
    }

    // Sized before the call because the transform takes N from the length of taps.
    taps.assign(static_cast<std::size_t>(tap_count), 0.0);
    inverse_transform(real, imaginary, taps);
    return std::nullopt;
}

}  // namespace

design_error design_raised_cosine(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                  std::int32_t tap_count, double roll_off) {
    return design_spectrum(pulse_shape::raised_cosine, taps, symbol_rate, sample_rate, tap_count, roll_off);
}

design_error design_root_raised_cosine(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                       std::int32_t tap_count, double roll_off) {
    return design_spectrum(pulse_shape::root_raised_cosine, taps, symbol_rate, sample_rate, tap_count, roll_off);
}

}  // namespace korvi::iq
