#pragma once

#include <span>

namespace korvi::iq {

// Turns the scaled frequency samples y into the CPM phase, in place: φ[0] = 0 and
// φ[i] = φ[i − 1] + y[i − 1] / fs, so the last y is never used.
void accumulate_phase(std::span<double> samples, double sample_rate);

}  // namespace korvi::iq
