#include "iq/pulses/frequency_sampling_transform.hpp"

#include <complex>
#include <vector>

#include "iq/filters/radix2_fft.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {

void inverse_transform_direct(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps) {
    const auto tap_count = static_cast<std::int32_t>(taps.size());
    for (std::int32_t n = 0; n < tap_count; ++n) {
        double sum = 0.0;
        for (std::int32_t m = 0; m < tap_count; ++m) {
            const sine_cosine w = portable_sincos(m * (n * truncated_two_pi) / tap_count);
            sum += real[m] * w.cos - imaginary[m] * w.sin;
        }
        taps[n] = (1.0 / tap_count) * sum;
    }
}

void inverse_transform_chirp(std::span<const double> real, std::span<const double> imaginary, std::span<double> taps) {
    const std::size_t count = taps.size();
    std::size_t length = 1;
    while (length < 2 * count - 1) length <<= 1;

    // chirp[k] = e^(i θ k² / 2) with θ = c / N, c the cut-off 2π. θ k² / 2 reaches π N, far too large
    // to round well, so with k² = 2N q + r (exact integers) it is taken as (c − 2π) q + c r / (2N):
    // the whole turns drop out and what is left is small. c − 2π is exact to about 1e-32: c and the
    // leading double of 2π are close enough to subtract exactly, and 2π's next part follows.
    std::vector<std::complex<double>> chirp(count);
    constexpr double two_pi_high = 6.283185307179586;
    constexpr double two_pi_low = 2.4492935982947064e-16;
    const double excess = (truncated_two_pi - two_pi_high) - two_pi_low;
    const std::uint64_t period = 2 * static_cast<std::uint64_t>(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t square = static_cast<std::uint64_t>(k) * k;
        const double turns = static_cast<double>(square / period);
        const double rest = static_cast<double>(square % period);
        const sine_cosine w = portable_sincos(excess * turns + truncated_two_pi * rest / static_cast<double>(period));
        chirp[k] = {w.cos, w.sin};
    }

    std::vector<std::complex<double>> weighted(length);
    std::vector<std::complex<double>> kernel(length);
    for (std::size_t m = 0; m < count; ++m) weighted[m] = std::complex<double>(real[m], imaginary[m]) * chirp[m];
    kernel[0] = std::conj(chirp[0]);
    for (std::size_t k = 1; k < count; ++k) kernel[k] = kernel[length - k] = std::conj(chirp[k]);

    const radix2_fft fft(length);
    fft.forward(weighted);
    fft.forward(kernel);
    for (std::size_t j = 0; j < length; ++j) weighted[j] *= kernel[j];
    fft.inverse(weighted);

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
