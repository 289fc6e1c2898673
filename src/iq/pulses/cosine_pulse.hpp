#pragma once

#include <cstdint>
#include <vector>

#include "iq/pulses/pulse_shape.hpp"

namespace korvi::iq {

// One raised-cosine arch over Lp = trunc((N − 1) / sps) symbols with peak 1 / (Lp × T).
// Fails when N is too short for one symbol (N < sps + 1).
design_error design_cosine_pulse(std::vector<double>& taps, double symbol_rate, double sample_rate,
                                 std::int32_t tap_count);

}  // namespace korvi::iq
