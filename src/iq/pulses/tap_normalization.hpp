#pragma once

#include <span>

#include "iq/pulses/pulse_shape.hpp"

namespace korvi::iq {

// Divides every tap by the sum of the absolute taps. Fails, leaving the taps as they are, when that
// sum is 0. shape names the design in the message.
design_error normalize_abs_sum(std::span<double> taps, pulse_shape shape);

// Divides every tap by the largest tap (at least 0), then by Ln × T with Ln = trunc((N − 1) / upfactor).
// Fails, leaving the taps as they are, when Ln is 0 (N < upfactor + 1) or the largest tap is not above 0.
design_error normalize_peak_length(std::span<double> taps, double upfactor, double symbol_period, pulse_shape shape);

}  // namespace korvi::iq
