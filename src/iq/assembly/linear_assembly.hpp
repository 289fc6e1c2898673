#pragma once

#include <span>

#include "iq/assembly/iq_waveform.hpp"
#include "iq/assembly/waveform_timing.hpp"
#include "iq/filters/upsampling.hpp"
#include "iq/symbols/iq_symbols.hpp"
#include "iq/symbols/linear_symbols.hpp"

namespace korvi::iq {

// PSK and QAM waveform: both branches upsampled to N_samp samples, Q delayed by
// D = trunc(upfactor × symFrac) samples (pass 0 for QAM) with I padded to the same N_samp + D,
// both filtered with taps, multiplied by the gain G (Us for zero stuffing, 1 for holding), and the
// time grid built; a large waveform is built on up to `threads` threads, with the same result.
// Preconditions (checked by validation): upfactor a whole number ≥ 1, 0 ≤ symFrac ≤ 1, finite taps;
// the loops stay within the symbols even when they are violated.
iq_waveform assemble_linear_waveform(const linear_symbols& symbols, std::span<const double> taps,
                                     const waveform_timing& timing, upsampling_method method, double symbol_fraction,
                                     int threads = 1);

// The same from points given whole.
iq_waveform assemble_linear_waveform(const iq_symbols& symbols, std::span<const double> taps,
                                     const waveform_timing& timing, upsampling_method method, double symbol_fraction,
                                     int threads = 1);

}  // namespace korvi::iq
