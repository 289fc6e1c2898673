#pragma once

#include <cstdint>
#include <span>

namespace korvi::iq {

// The inverse transform of the frequency-sampling designs, with the cut-off 2π of the designs:
// tap n = (1/N) Σ_m (Re X_m cos α − Im X_m sin α), α = m (n × 6.283185306) / N, for n = 0 .. N − 1.
// real, imaginary and taps hold N values each.

// The plain sum: N² sine and cosine pairs (one sincos each).
void inverse_transform_direct(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps);

// The same sum as a chirp-z transform (m n = (m² + n² − (n − m)²) / 2) carried out by power-of-two
// FFTs: O(N log N), within 1e-12 of the direct sum. Needs 2 × 16 bytes per FFT point, about 64 N bytes.
void inverse_transform_chirp(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps);

// Tap counts up to this take the direct sum, bit for bit as always; larger ones the chirp-z form.
inline constexpr std::int32_t direct_transform_limit = 4096;

void inverse_transform(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps);

}  // namespace korvi::iq
