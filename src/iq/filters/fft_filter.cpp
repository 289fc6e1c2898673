#include "iq/filters/fft_filter.hpp"

#include <algorithm>
#include <complex>
#include <vector>

#include "iq/filters/radix2_fft.hpp"

namespace korvi::iq {

namespace {

// Outputs n < S only reach taps j ≤ n, so taps beyond the signal's length never count.
std::size_t taps_used(std::size_t tap_count, std::size_t signal_length) { return std::min(tap_count, signal_length); }

std::size_t power_of_two_at_least(std::size_t value) {
    std::size_t length = 1;
    while (length < value) length <<= 1;
    return length;
}

// Overlap-save: a transform of length L filters L − N + 1 outputs from the N − 1 inputs before them
// and their own. Taking L ≥ 4N wastes at most a quarter of every transform on the overlap; a longer
// one would gain little and cost memory.
constexpr std::size_t block_length_per_tap = 4;

}  // namespace

std::size_t fft_filter_block_length(std::size_t tap_count, std::size_t signal_length) {
    if (signal_length == 0) return 0;
    const std::size_t taps = std::max<std::size_t>(taps_used(tap_count, signal_length), 1);
    // A signal that one transform covers whole needs no longer transform.
    return std::min(power_of_two_at_least(block_length_per_tap * taps),
                    power_of_two_at_least(signal_length + taps - 1));
}

std::uint64_t fft_filter_bytes(std::size_t tap_count, std::size_t signal_length) {
    const std::uint64_t length = fft_filter_block_length(tap_count, signal_length);
    // The work block and half the taps' spectrum.
    return (length + length / 2 + 1) * sizeof(std::complex<double>);
}

void fft_filter_in_place(std::span<double> signal, std::span<const double> taps, double gain) {
    const std::size_t count = signal.size();
    if (count == 0) return;
    const std::size_t tap_count = taps_used(taps.size(), count);
    const std::size_t length = fft_filter_block_length(taps.size(), count);
    const std::size_t overlap = tap_count - 1;
    const std::size_t block = length - overlap;  // outputs per transform of one block
    const radix2_fft fft(length);

    // The taps are real, so their spectrum is conjugate-symmetric and half of it is kept. It carries
    // the gain and the 1/L the unscaled inverse transform leaves.
    std::vector<std::complex<double>> work(length);
    std::copy_n(taps.begin(), tap_count, work.begin());
    fft.forward(work);
    const double scale = gain / static_cast<double>(length);
    std::vector<std::complex<double>> spectrum(length / 2 + 1);
    for (std::size_t k = 0; k < spectrum.size(); ++k) spectrum[k] = work[k] * scale;

    // With real taps, filtering a + ib gives filtered a + i filtered b: two blocks share one transform,
    // the later in the real part. The blocks run from the end down, so each reads only inputs that no
    // output has yet overwritten (outputs at and after its own first one), and no history is kept.
    const double* const input = signal.data();
    std::size_t end = count;
    while (end > 0) {
        const std::size_t late_start = end > block ? end - block : 0;
        const std::size_t early_start = late_start > block ? late_start - block : 0;
        const std::size_t late_count = end - late_start;
        const std::size_t early_count = late_start - early_start;

        // Position p of a block starting at s holds input s − overlap + p, zero before index 0.
        auto load = [&](std::size_t start, std::size_t outputs, bool imaginary) {
            const std::size_t before = start >= overlap ? 0 : overlap - start;
            const double* first = input + (start + before - overlap);
            for (std::size_t p = before; p < overlap + outputs; ++p) {
                const double value = first[p - before];
                if (imaginary)
                    work[p].imag(value);
                else
                    work[p].real(value);
            }
        };
        std::fill(work.begin(), work.end(), std::complex<double>{});
        load(late_start, late_count, false);
        if (early_count > 0) load(early_start, early_count, true);

        fft.forward(work);
        for (std::size_t k = 0; k < length; ++k) {
            const std::complex<double> h = k < spectrum.size() ? spectrum[k] : std::conj(spectrum[length - k]);
            const std::complex<double> x = work[k];
            // Written out, as in the transform: std::complex's operator* checks for infinities.
            work[k] = {x.real() * h.real() - x.imag() * h.imag(), x.real() * h.imag() + x.imag() * h.real()};
        }
        fft.inverse(work);

        // Positions before `overlap` hold the circular wrap-around; the linear outputs follow.
        for (std::size_t n = 0; n < late_count; ++n) signal[late_start + n] = work[overlap + n].real();
        for (std::size_t n = 0; n < early_count; ++n) signal[early_start + n] = work[overlap + n].imag();
        end = early_start;
    }
}

}  // namespace korvi::iq
