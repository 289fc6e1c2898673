#pragma once

#include <span>
#include <vector>

namespace korvi::iq {

// Direct-form FIR: out[n] = Σ over j = 0 .. N − 1 of taps[j] × input[n − j], input before index 0 taken
// as 0, as many outputs as inputs (the tail is dropped, the delay not compensated). Every output sums
// its products in the order j = 0 .. N − 1 from +0.0; the other filter forms reproduce exactly this.
void fir_filter(std::vector<double>& out, std::span<const double> input, std::span<const double> taps);

// The same filter in place, each output multiplied by gain after its sum. Outputs are computed from
// the last one down, so every input is still in place when it is read. Precondition: finite taps.
void fir_filter_in_place(std::span<double> signal, std::span<const double> taps, double gain);

}  // namespace korvi::iq
