#pragma once

#include <cstdint>

#include "iq/pulses/pulse_shape.hpp"

namespace korvi::iq {

// Length of the cosine and Gaussian pulses in whole symbols: Lp = trunc((N − 1) / sps) with
// sps = trunc(T / Ts), both divisions in double precision.
struct pulse_length {
    std::int32_t samples_per_symbol = 0;
    std::int32_t symbols = 0;
    design_error error;  // set when T / Ts leaves less than one sample per symbol or N is above the limit
};

pulse_length measure_pulse(pulse_shape shape, double symbol_period, double sample_period, std::int32_t tap_count);

}  // namespace korvi::iq
