#include "iq/zero_stuffed_filter.hpp"

#include <algorithm>
#include <cassert>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

namespace {

// Output lead + top × Us + phase meets symbol s through tap phase + (top − s) × Us. Tap row t holds
// the taps t × Us .. t × Us + Us − 1, one per phase; the phases below last_row_width have `rows` taps,
// the others rows − 1.
class stuffed_input {
public:
    stuffed_input(std::span<const double> symbols, std::ptrdiff_t period, std::span<const double> taps)
        : symbols_(symbols.data()),
          symbol_count_(static_cast<std::ptrdiff_t>(symbols.size())),
          taps_(taps.data()),
          period_(period),
          rows_((static_cast<std::ptrdiff_t>(taps.size()) + period - 1) / period),
          last_row_width_(static_cast<std::ptrdiff_t>(taps.size()) - (rows_ - 1) * period) {}

    std::ptrdiff_t period() const { return period_; }

    // From this top on, every phase has all its taps on symbols, until the last symbol.
    bool full(std::ptrdiff_t top) const { return top >= std::max<std::ptrdiff_t>(rows_ - 1, 0) && top < symbol_count_; }

    // Any output before its gain, at the edges included.
    double output(std::ptrdiff_t top, std::ptrdiff_t phase) const {
        const std::ptrdiff_t newest = std::min(top, symbol_count_ - 1);
        const std::ptrdiff_t past_end = top - newest;  // stuffed periods since the last symbol
        const std::ptrdiff_t terms = std::min(newest + 1, taps_in_phase(phase) - past_end);
        double sum = 0.0;
        if (terms > 0) {
            const double* tap = taps_ + phase + past_end * period_;
            const double* symbol = symbols_ + newest;
            for (std::ptrdiff_t t = 0; t < terms; ++t) {
                sum += tap[t * period_] * symbol[-t];
            }
        }
        return sum;
    }

    // The phases first .. first + out.size() − 1 of a full top, times gain. Neighbouring phases share
    // every symbol and read neighbouring taps, so a group of them is summed side by side in registers,
    // each sum still in tap order, and written out in order.
    void full_outputs(std::ptrdiff_t top, std::ptrdiff_t first, double gain, std::span<double> out) const {
        const std::ptrdiff_t end = first + static_cast<std::ptrdiff_t>(out.size());
        double* destination = out.data();
        std::ptrdiff_t phase = first;
        for (; phase + 8 <= end; phase += 8, destination += 8) phase_group<8>(top, phase, gain, destination);
        for (; phase + 2 <= end; phase += 2, destination += 2) phase_group<2>(top, phase, gain, destination);
        if (phase < end) phase_group<1>(top, phase, gain, destination);
    }

private:
    std::ptrdiff_t taps_in_phase(std::ptrdiff_t phase) const {
        return rows_ == 0 ? 0 : rows_ - (phase < last_row_width_ ? 0 : 1);
    }

    // Two doubles side by side; GCC's generic vectors keep the arithmetic plain IEEE double
    // multiplication and addition, lane by lane, on every target.
    typedef double pair __attribute__((vector_size(16)));

    static pair load_pair(const double* from) {
        pair value;
        __builtin_memcpy(&value, from, sizeof value);
        return value;
    }

    template <int width>
    void phase_group(std::ptrdiff_t top, std::ptrdiff_t first, double gain, double* destination) const {
        if constexpr (width % 2 == 0) {
            constexpr int pairs = width / 2;
            pair sums[pairs] = {};
            const double* symbol = symbols_ + top;
            const double* row = taps_ + first;
            std::ptrdiff_t t = 0;
            for (; t + 1 < rows_; ++t, row += period_) {
                const double value = symbol[-t];
                for (int k = 0; k < pairs; ++k) sums[k] += load_pair(row + 2 * k) * value;
            }
            // The last row reaches only the phases below last_row_width.
            if (t < rows_) {
                const double value = symbol[-t];
                const std::ptrdiff_t reached = std::clamp<std::ptrdiff_t>(last_row_width_ - first, 0, width);
                // A lane the row misses adds +0.0, which leaves its sum as it is: a sum that starts at
                // +0.0 is never −0.0. The taps past the last are not read.
                for (int k = 0; k < pairs && 2 * k < reached; ++k) {
                    sums[k] += 2 * k + 1 < reached ? load_pair(row + 2 * k) * value : pair{row[2 * k] * value, 0.0};
                }
            }
            for (int k = 0; k < pairs; ++k) {
                const pair scaled = sums[k] * gain;
                __builtin_memcpy(destination + 2 * k, &scaled, sizeof scaled);
            }
        } else {
            destination[0] = output(top, first) * gain;
        }
    }

    const double* symbols_;
    std::ptrdiff_t symbol_count_;
    const double* taps_;
    std::ptrdiff_t period_;
    std::ptrdiff_t rows_;
    std::ptrdiff_t last_row_width_;
};

}  // namespace

void filter_zero_stuffed(std::vector<double>& out, std::size_t count, std::span<const double> symbols,
                         std::int32_t upsampling_period, std::size_t lead, std::span<const double> taps, double gain) {
    assert(upsampling_period >= 1);
    const stuffed_input input(symbols, std::max(upsampling_period, 1), taps);
    const auto period = static_cast<std::size_t>(input.period());
    const std::size_t zeros = std::min(lead, count);

    append_in_chunks(out, count, [&](std::span<double> chunk, std::size_t first) {
        std::size_t done = 0;
        // An all-zero input: the sum stays +0.0.
        for (; done < chunk.size() && first + done < zeros; ++done) chunk[done] = 0.0 * gain;
        while (done < chunk.size()) {
            const std::size_t index = first + done - zeros;
            const auto top = static_cast<std::ptrdiff_t>(index / period);
            const std::size_t phase = index % period;
            const std::size_t phases = std::min(period - phase, chunk.size() - done);
            if (input.full(top)) {
                input.full_outputs(top, static_cast<std::ptrdiff_t>(phase), gain, chunk.subspan(done, phases));
            } else {
                for (std::size_t p = 0; p < phases; ++p) {
                    chunk[done + p] = input.output(top, static_cast<std::ptrdiff_t>(phase + p)) * gain;
                }
            }
            done += phases;
        }
    });
}

}  // namespace korvi::iq
