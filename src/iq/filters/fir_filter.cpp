#include "iq/filters/fir_filter.hpp"

#include <algorithm>
#include <cstddef>

namespace korvi::iq {

namespace {

// Products with inputs before index 0 are left out: they are ±0, and adding ±0 to a sum that starts
// at +0.0 never changes it.
double output_at(const double* signal, std::ptrdiff_t n, const double* taps, std::ptrdiff_t tap_count) {
    const std::ptrdiff_t terms = std::min(tap_count, n + 1);
    double sum = 0.0;
    for (std::ptrdiff_t j = 0; j < terms; ++j) {
        sum += taps[j] * signal[n - j];
    }
    return sum;
}

}  // namespace

void fir_filter(std::vector<double>& out, std::span<const double> input, std::span<const double> taps) {
    out.assign(input.begin(), input.end());
    fir_filter_in_place(out, taps, 1.0);
}

void fir_filter_in_place(std::span<double> signal, std::span<const double> taps, double gain) {
    double* const x = signal.data();
    const double* const h = taps.data();
    const auto tap_count = static_cast<std::ptrdiff_t>(taps.size());
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(signal.size()) - 1;

    if (tap_count == 1 && h[0] == 1.0 && gain == 1.0) {
        // The sum +0.0 + 1 × x is x, except that it turns -0.0 into +0.0.
        for (double& value : signal) {
            value = 0.0 + value;
        }
        return;
    }

    // Four outputs at a time: four independent sums, each still in tap order, so the additions of one
    // output no longer wait on each other's latency.
    for (; n - 3 >= tap_count - 1; n -= 4) {
        double sum0 = 0.0;
        double sum1 = 0.0;
        double sum2 = 0.0;
        double sum3 = 0.0;
        for (std::ptrdiff_t j = 0; j < tap_count; ++j) {
            const double tap = h[j];
            sum0 += tap * x[n - j];
            sum1 += tap * x[n - 1 - j];
            sum2 += tap * x[n - 2 - j];
            sum3 += tap * x[n - 3 - j];
        }
        x[n] = sum0 * gain;
        x[n - 1] = sum1 * gain;
        x[n - 2] = sum2 * gain;
        x[n - 3] = sum3 * gain;
    }
    for (; n >= 0; --n) {
        x[n] = output_at(x, n, h, tap_count) * gain;
    }
}

}  // namespace korvi::iq
