#pragma once

#include <cstddef>
#include <cstdint>

namespace korvi::iq {

// Rates of one I/Q source, all in double precision as the filter designs and the assembly use them.
struct waveform_timing {
    double upfactor = 0.0;
    std::int32_t upsampling_period = 0;  // Us = trunc(upfactor)
    double symbol_rate = 0.0;            // Rs = Fb / k
    double sample_rate = 0.0;            // fs = Fb × upfactor / k
    double sample_period = 0.0;          // Ts = 1 / fs
};

// Precondition (checked by validation): Fb > 0, k ≥ 1, upfactor a whole number ≥ 1. Us is kept
// within 1 .. 2^31 − 1 even when it is not.
waveform_timing make_waveform_timing(double bit_rate, std::int32_t bits_per_symbol, double upfactor);

// N_samp = trunc(N_sym × upfactor), the samples before any quadrature delay; 0 when not positive.
std::size_t sample_count(std::size_t symbol_count, double upfactor);

}  // namespace korvi::iq
