#pragma once

#include <cstdint>
#include <vector>

#include "iq/pulses/pulse_shape.hpp"

namespace korvi::iq {

// Frequency-sampling designs: the magnitude (1 up to (1 − β)/(2T), a cos² roll-off up to (1 + β)/(2T),
// 0 above) is sampled at P + 1 points with a delay of (N − 1)/2 samples, extended by conjugate
// symmetry (X[N − m] = conj X[m]; for an even N the unpaired X[N/2] is 0) and inverse-transformed.
// The taps are real, symmetric about (N − 1)/2 and sum to 1. Fails for N < 1 and N > max_tap_count.
design_error design_raised_cosine(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                  std::int32_t tap_count, double roll_off);

// As design_raised_cosine with |cos| instead of cos² in the roll-off band.
design_error design_root_raised_cosine(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                       std::int32_t tap_count, double roll_off);

}  // namespace korvi::iq
