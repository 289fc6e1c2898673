/*
 * Reorders the data by bit-reversed index, then merges neighbouring half-length transforms in
 * place, doubling their length each pass. One twiddle table, filled by the constructor, serves
 * both directions.
 */
#include "iq/filters/radix2_fft.hpp"

#include <numbers>
#include <utility>

#include "portable_math/portable_math.hpp"

namespace korvi::iq {

radix2_fft::radix2_fft(std::size_t length) : length_(length), twiddles_(length / 2) {
    for (std::size_t k = 0; k < twiddles_.size(); ++k) {
        const sine_cosine w =
            portable_sincos(-2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length));
        twiddles_[k] = {w.cos, w.sin};
    }
}

void radix2_fft::transform(std::span<std::complex<double>> data, bool inverse) const {
    const std::size_t n = length_;
    // j is i with its bits reversed, kept by a carry from the top bit down: 4, 2, 6, 1, 5, 3, 7
    // for n = 8.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Only i < j swaps, since a second swap would undo the first.
        if (i < j) std::swap(data[i], data[j]);
    }
    for (std::size_t half = 1; half < n; half <<= 1) {
        // For n = 8 and half = 2 the stride is 2: entries 0 and 2, angles 0 and −π/2.
        const std::size_t stride = n / (2 * half);
        for (std::size_t start = 0; start < n; start += 2 * half) {
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<double> w = inverse ? std::conj(twiddles_[k * stride]) : twiddles_[k * stride];
                const std::complex<double> odd = data[start + k + half];
                // Written out: std::complex's operator* checks for infinities and is slower.
                const std::complex<double> product{w.real() * odd.real() - w.imag() * odd.imag(),
                                                   w.real() * odd.imag() + w.imag() * odd.real()};
                // Written first, because both results need the old data[start + k].
                data[start + k + half] = data[start + k] - product;
                data[start + k] += product;
            }
        }
    }
}

}  // namespace korvi::iq
