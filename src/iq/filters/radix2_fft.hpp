#pragma once

#include <complex>
#include <span>
#include <vector>

namespace korvi::iq {

// In-place discrete Fourier transform of a power-of-two length, X_k = Σ x_j e^(∓2πi jk/L) (minus for
// forward), unscaled. The twiddles are computed one by one through the portable functions, so the
// result is the same on every CPU and its error stays near log2(L) ulps.
class radix2_fft {
public:
    explicit radix2_fft(std::size_t length);

    void forward(std::span<std::complex<double>> data) const { transform(data, false); }
    void inverse(std::span<std::complex<double>> data) const { transform(data, true); }

private:
    void transform(std::span<std::complex<double>> data, bool inverse) const;

    std::size_t length_;
    std::vector<std::complex<double>> twiddles_;  // e^(-2πi k/L) for k = 0 .. L/2 - 1
};

}  // namespace korvi::iq
