#pragma once

#include <span>

#include "iq/assembly/iq_waveform.hpp"
#include "iq/assembly/waveform_timing.hpp"
#include "iq/filters/upsampling.hpp"
#include "iq/symbols/cpm_mapping.hpp"

namespace korvi::iq {

// CPM waveform: the amplitudes upsampled to N_samp samples, filtered with the frequency pulse taps,
// multiplied by 6.283185306 × h (and divided by Us after holding, so that every symbol turns the
// phase by the same total with either upsampling), integrated into the phase φ with step 1 / fs from 0,
// and I = cos φ, Q = sin φ, with the time grid built; a large waveform's cosines and sines are shared
// out over up to `threads` threads, with the same result (its amplitudes then read a block at a time
// where the filter allows). Preconditions (checked by validation): upfactor a whole number ≥ 1, finite
// taps; the loops stay within the amplitudes even when they are violated.
iq_waveform assemble_cpm_waveform(const cpm_amplitudes& amplitudes, std::span<const double> taps,
                                  const waveform_timing& timing, upsampling_method method, double modulation_index,
                                  int threads = 1);
iq_waveform assemble_cpm_waveform(std::span<const double> amplitudes, std::span<const double> taps,
                                  const waveform_timing& timing, upsampling_method method, double modulation_index,
                                  int threads = 1);

}  // namespace korvi::iq
