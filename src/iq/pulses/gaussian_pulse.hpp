#pragma once

#include <cstdint>
#include <vector>

#include "iq/pulses/pulse_shape.hpp"

namespace korvi::iq {

// Gaussian frequency pulse (1 / 2T) [Q(a) − Q(b)] of bandwidth BT / T, centred at Lp × T / 2 with
// Lp = trunc((N − 1) / sps); defined for Lp = 0 as well (centre at 0). The error function is approx_erf.
design_error design_gaussian_pulse(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                   double bandwidth_time, std::int32_t tap_count);

}  // namespace korvi::iq
