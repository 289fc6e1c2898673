#include "iq/zero_stuffed_filter.hpp"

#include <algorithm>
#include <cassert>

namespace korvi::iq {

namespace {

// Output lead + top × Us + phase meets symbol s through tap phase + (top − s) × Us; phase p has the
// taps p, p + Us, .. below N.
class stuffed_input {
public:
    stuffed_input(std::span<const double> symbols, std::ptrdiff_t period, std::span<const double> taps)
        : symbols_(symbols), taps_(taps), period_(period), taps_in_phase_(static_cast<std::size_t>(period)) {
        const auto tap_count = static_cast<std::ptrdiff_t>(taps.size());
        for (std::ptrdiff_t phase = 0; phase < period; ++phase) {
            taps_in_phase_[phase] = phase < tap_count ? (tap_count - 1 - phase) / period + 1 : 0;
        }
    }

    std::ptrdiff_t period() const { return period_; }
    std::ptrdiff_t symbol_count() const { return static_cast<std::ptrdiff_t>(symbols_.size()); }
    // From this top on, every phase has all its taps on symbols (phase 0 has the most taps).
    std::ptrdiff_t first_full_top() const { return std::max<std::ptrdiff_t>(taps_in_phase_[0] - 1, 0); }

    // Any output before its gain, at the edges included.
    double output(std::ptrdiff_t top, std::ptrdiff_t phase) const {
        const std::ptrdiff_t newest = std::min(top, symbol_count() - 1);
        const std::ptrdiff_t past_end = top - newest;  // stuffed periods since the last symbol
        const std::ptrdiff_t terms = std::min(newest + 1, taps_in_phase_[phase] - past_end);
        double sum = 0.0;
        if (terms > 0) {
            const double* tap = taps_.data() + phase + past_end * period_;
            const double* symbol = symbols_.data() + newest;
            for (std::ptrdiff_t t = 0; t < terms; ++t) {
                sum += tap[t * period_] * symbol[-t];
            }
        }
        return sum;
    }

    // The outputs of `tops` whole periods from first_top, all of whose taps meet symbols, times gain,
    // into block (period-major). Each phase runs as a short filter over the symbols, one tap at a time across all
    // tops: the tops' sums are independent, so they proceed side by side, each in tap order.
    void full_outputs(std::ptrdiff_t first_top, std::ptrdiff_t tops, double gain, std::span<double> sums,
                      std::span<double> block) const {
        for (std::ptrdiff_t phase = 0; phase < period_; ++phase) {
            std::fill_n(sums.begin(), tops, 0.0);
            for (std::ptrdiff_t t = 0; t < taps_in_phase_[phase]; ++t) {
                const double tap = taps_[phase + t * period_];
                const double* symbol = symbols_.data() + first_top - t;
                for (std::ptrdiff_t c = 0; c < tops; ++c) {
                    sums[c] += tap * symbol[c];
                }
            }
            for (std::ptrdiff_t c = 0; c < tops; ++c) {
                block[c * period_ + phase] = sums[c] * gain;
            }
        }
    }

private:
    std::span<const double> symbols_;
    std::span<const double> taps_;
    std::ptrdiff_t period_;
    std::vector<std::ptrdiff_t> taps_in_phase_;
};

}  // namespace

void filter_zero_stuffed(std::vector<double>& out, std::size_t count, std::span<const double> symbols,
                         std::int32_t upsampling_period, std::size_t lead, std::span<const double> taps, double gain) {
    assert(upsampling_period >= 1);
    const stuffed_input input(symbols, std::max(upsampling_period, 1), taps);
    const std::ptrdiff_t period = input.period();
    const std::size_t end = out.size() + count;
    out.reserve(end);

    // An all-zero input: the sum stays +0.0.
    out.insert(out.end(), std::min(lead, count), 0.0 * gain);

    // Outputs are gathered a block of periods at a time and appended at once.
    constexpr std::ptrdiff_t tops_per_block = 256;
    std::vector<double> sums(tops_per_block);
    std::vector<double> block(static_cast<std::size_t>(tops_per_block * period));
    for (std::ptrdiff_t top = 0; out.size() < end;) {
        const auto whole_tops = static_cast<std::ptrdiff_t>((end - out.size()) / static_cast<std::size_t>(period));
        const std::ptrdiff_t full_tops =
            top < input.first_full_top() ? 0 : std::min({tops_per_block, input.symbol_count() - top, whole_tops});
        std::size_t block_size = 0;
        if (full_tops > 0) {
            input.full_outputs(top, full_tops, gain, sums, block);
            block_size = static_cast<std::size_t>(full_tops * period);
            top += full_tops;
        } else {
            block_size = std::min(static_cast<std::size_t>(period), end - out.size());
            for (std::size_t phase = 0; phase < block_size; ++phase) {
                block[phase] = input.output(top, static_cast<std::ptrdiff_t>(phase)) * gain;
            }
            ++top;
        }
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(block_size));
    }
}

}  // namespace korvi::iq
