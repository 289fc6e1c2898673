/*
 * Turns a spectrum, given as real and imaginary parts, into the real part of its inverse discrete
 * Fourier transform. Short transforms use the plain double sum, and longer ones rewrite that sum
 * as a convolution done with power-of-two FFTs.
 */
#include "iq/spectrum_transform.hpp"

#include <complex>
#include <vector>

#include "iq/radix2_fft.hpp"
#include "iq/truncated_constants.hpp"
#include "korvi/portable_math.hpp"

namespace korvi::iq {

void inverse_transform_direct(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps) {
    const auto tap_count = static_cast<std::int32_t>(taps.size());
    for (std::int32_t n = 0; n < tap_count; ++n) {
        double sum = 0.0;
        for (std::int32_t m = 0; m < tap_count; ++m) {
            // Keep the order of these operations: another grouping rounds differently and can
            // change the last bits of the taps.
            const double angle = m * (n * truncated_two_pi) / tap_count;
            sum += real[m] * portable_cos(angle) - imaginary[m] * portable_sin(angle);
        }
        taps[n] = (1.0 / tap_count) * sum;
    }
}

// Since m × n = (m² + n² − (n − m)²) / 2, the sum becomes a convolution of the chirp-weighted
// spectrum with the conjugate chirp, multiplied by chirp[n] at the end. This works for any N, not
// only powers of two.
void inverse_transform_chirp(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps) {
    const std::size_t count = taps.size();
    // At least 2N − 1 points, so that the circular convolution does not wrap onto the N results: N
    // = 1000 needs 1999 and takes 2048.
    std::size_t length = 1;
    while (length < 2 * count - 1) length <<= 1;

    // chirp[k] = e^(i θ k² / 2) with θ = 6.283185306 / N; k² is exact in a double for every N allowed.
    std::vector<std::complex<double>> chirp(count);
    const double half_step = truncated_pi / static_cast<double>(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double square = static_cast<double>(k) * static_cast<double>(k);
        const sine_cosine w = portable_sincos(square * half_step);
        chirp[k] = {w.cos, w.sin};
    }

    // Both start as zeros, and the entries not set below are the padding of the convolution.
    std::vector<std::complex<double>> weighted(length);
    std::vector<std::complex<double>> kernel(length);
    for (std::size_t m = 0; m < count; ++m) weighted[m] = std::complex<double>(real[m], imaginary[m]) * chirp[m];
    kernel[0] = std::conj(chirp[0]);
    // The lag n − m can be negative, and lag −k lives at length − k: with N = 3 and length 8, lags
    // −1 and −2 sit at 7 and 6.
    for (std::size_t k = 1; k < count; ++k) kernel[k] = kernel[length - k] = std::conj(chirp[k]);

    const radix2_fft fft(length);
    fft.forward(weighted);
    fft.forward(kernel);
    for (std::size_t j = 0; j < length; ++j) weighted[j] *= kernel[j];
    fft.inverse(weighted);

    // 1 / length belongs to the FFT round trip, 1 / N to the inverse transform itself.
    const double scale = 1.0 / static_cast<double>(length) / static_cast<double>(count);
    for (std::size_t n = 0; n < count; ++n) taps[n] = (chirp[n] * weighted[n]).real() * scale;
}

void inverse_transform(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps) {
    if (static_cast<std::int64_t>(taps.size()) <= direct_transform_limit)
        inverse_transform_direct(real, imaginary, taps);
    else
        inverse_transform_chirp(real, imaginary, taps);
}

}  // namespace korvi::iq
