#pragma once

#include <cstdint>
#include <vector>

#include "iq/pulses/pulse_shape.hpp"

namespace korvi::iq {

// N equal taps 1 / (Lr × T) with Lr = 2 × trunc(D / sps), D = N when N equals sps and N − 1
// otherwise; sps is the upfactor truncated to an integer. Fails when N < sps (Lr would be 0).
// Lr in 64 bits: 2 × (N − 1) exceeds the 32-bit range for N above 2^30 at one sample per symbol.
std::int64_t rectangular_pulse_length(std::int32_t samples_per_symbol, std::int32_t tap_count);

design_error design_rectangular_pulse(std::vector<double>& taps, double symbol_rate, std::int32_t samples_per_symbol,
                                      std::int32_t tap_count);

}  // namespace korvi::iq
