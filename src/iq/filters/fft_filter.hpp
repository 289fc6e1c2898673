#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvi::iq {

// fir_filter_in_place's result by block convolution through power-of-two FFTs: signal[n] becomes
// gain × Σ over j = 0 .. N − 1 of taps[j] × signal[n − j], inputs before index 0 taken as 0, as many
// outputs as inputs. Not bit for bit the direct form: each output lies within about 1e-15 of
// max |signal| × Σ |taps| × |gain| from the exact sum, while the direct form's own rounding grows with
// N (to about 1e-13 of it at 2^20 taps). The work is O(S log N) for S samples instead of N × S, and
// the memory beyond the signal is fft_filter_bytes. Precondition: finite taps.
void fft_filter_in_place(std::span<double> signal, std::span<const double> taps, double gain);

// The transform length the filter uses for N taps over S samples (a power of two, 0 for no samples).
std::size_t fft_filter_block_length(std::size_t tap_count, std::size_t signal_length);

// The work memory fft_filter_in_place takes for N taps over S samples.
std::uint64_t fft_filter_bytes(std::size_t tap_count, std::size_t signal_length);

}  // namespace korvi::iq
