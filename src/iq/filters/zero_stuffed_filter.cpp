#include "iq/filters/zero_stuffed_filter.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <type_traits>
#include <vector>

#include "iq/sample_storage.hpp"

// The vector helpers below have internal linkage and are inlined: no vector crosses an ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace korvi::iq {

namespace {

// Doubles side by side; GCC's generic vectors keep the arithmetic plain IEEE double multiplication
// and addition, lane by lane, on every target, so a wider instruction set changes no bit.
typedef double pair __attribute__((vector_size(2 * sizeof(double))));
typedef double quad __attribute__((vector_size(4 * sizeof(double))));

template <typename group>
constexpr int lanes = sizeof(group) / sizeof(double);

template <typename group>
inline group load(const double* from) {
    group value;
    __builtin_memcpy(&value, from, sizeof value);
    return value;
}

typedef long long pair_mask __attribute__((vector_size(2 * sizeof(long long))));
typedef long long quad_mask __attribute__((vector_size(4 * sizeof(long long))));

template <typename group>
using mask_of = std::conditional_t<lanes<group> == 2, pair_mask, quad_mask>;

// The lanes from `lane` on whose index is below reached; the others are cleared to +0.0, which leaves
// a sum as it is: a sum that starts at +0.0 is never −0.0.
template <typename group>
inline group keep_lanes_below(group term, std::ptrdiff_t lane, std::ptrdiff_t reached) {
    using mask = mask_of<group>;
    mask index;
    for (int k = 0; k < lanes<group>; ++k) index[k] = lane + k;
    return reinterpret_cast<group>(reinterpret_cast<mask>(term) & (index < static_cast<long long>(reached)));
}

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
          last_row_width_(static_cast<std::ptrdiff_t>(taps.size()) - (rows_ - 1) * period) {
        // The last row, followed by zeros so that a group of lanes can be read whole past its end.
        if (rows_ > 0) {
            last_row_.assign(taps.end() - last_row_width_, taps.end());
            last_row_.resize(static_cast<std::size_t>(last_row_width_) + 8, 0.0);
        }
    }

    std::ptrdiff_t period() const { return period_; }

    // The tops from first_full on, up to the last symbol, have all their taps on symbols.
    std::ptrdiff_t first_full() const { return std::max<std::ptrdiff_t>(rows_ - 1, 0); }
    std::ptrdiff_t symbol_count() const { return symbol_count_; }
    bool full(std::ptrdiff_t top) const { return top >= first_full() && top < symbol_count_; }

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

    // The phases first .. first + count − 1 of `tops` neighbouring full tops from top, times gain,
    // top k's at destination + k × Us. Neighbouring phases read neighbouring taps and neighbouring tops
    // the same taps, so a block of them is summed side by side in registers, each sum still in tap
    // order: the independent sums hide the latency of the additions.
    template <int tops>
    void full_outputs(std::ptrdiff_t top, std::ptrdiff_t first, std::ptrdiff_t count, double gain,
                      double* destination) const {
        const std::ptrdiff_t end = first + count;
        std::ptrdiff_t phase = first;
        for (; phase + 8 <= end; phase += 8) phase_block<quad, 2, tops>(top, phase, gain, destination + phase - first);
        for (; phase + 2 <= end; phase += 2) phase_block<pair, 1, tops>(top, phase, gain, destination + phase - first);
        for (; phase < end; ++phase) {
            for (int k = 0; k < tops; ++k) destination[phase - first + k * period_] = output(top + k, phase) * gain;
        }
    }

private:
    std::ptrdiff_t taps_in_phase(std::ptrdiff_t phase) const {
        return rows_ == 0 ? 0 : rows_ - (phase < last_row_width_ ? 0 : 1);
    }

    // `groups` groups of neighbouring phases from first, for `tops` tops.
    template <typename group, int groups, int tops>
    void phase_block(std::ptrdiff_t top, std::ptrdiff_t first, double gain, double* destination) const {
        constexpr int width = lanes<group>;
        group sums[tops][groups] = {};
        const double* symbol = symbols_ + top;
        const double* row = taps_ + first;
        std::ptrdiff_t t = 0;
        for (; t + 1 < rows_; ++t, row += period_) {
            group taps[groups];
            for (int g = 0; g < groups; ++g) taps[g] = load<group>(row + width * g);
            for (int k = 0; k < tops; ++k) {
                const double value = symbol[k - t];
                for (int g = 0; g < groups; ++g) sums[k][g] += taps[g] * value;
            }
        }
        // The last row reaches only the phases below last_row_width.
        if (t < rows_ && first < last_row_width_) {
            group taps[groups];
            for (int g = 0; g < groups; ++g) taps[g] = load<group>(last_row_.data() + first + width * g);
            for (int k = 0; k < tops; ++k) {
                const double value = symbol[k - t];
                for (int g = 0; g < groups; ++g) {
                    sums[k][g] += keep_lanes_below(taps[g] * value, first + width * g, last_row_width_);
                }
            }
        }
        for (int k = 0; k < tops; ++k) {
            for (int g = 0; g < groups; ++g) {
                const group scaled = sums[k][g] * gain;
                __builtin_memcpy(destination + k * period_ + width * g, &scaled, sizeof scaled);
            }
        }
    }

    const double* symbols_;
    std::ptrdiff_t symbol_count_;
    const double* taps_;
    std::ptrdiff_t period_;
    std::ptrdiff_t rows_;
    std::ptrdiff_t last_row_width_;
    std::vector<double> last_row_;
};

constexpr std::ptrdiff_t chunk_size = 512;

// The next outputs from output `index` (counted after the lead) on into chunk, at most `remaining` of
// them; answers how many. Whole full tops go four at a time; a period longer than the chunk goes a
// part of a top at a time.
[[gnu::always_inline]] inline std::ptrdiff_t fill_chunk(const stuffed_input& input, double gain, std::ptrdiff_t index,
                                                        std::ptrdiff_t remaining, double* chunk) {
    const std::ptrdiff_t period = input.period();
    const std::ptrdiff_t top = index / period;
    const std::ptrdiff_t phase = index % period;
    const std::ptrdiff_t whole_tops = std::min({chunk_size / period, remaining / period, input.symbol_count() - top});
    if (phase == 0 && whole_tops > 0 && input.full(top)) {
        std::ptrdiff_t k = 0;
        for (; k + 4 <= whole_tops; k += 4) input.full_outputs<4>(top + k, 0, period, gain, chunk + k * period);
        for (; k < whole_tops; ++k) input.full_outputs<1>(top + k, 0, period, gain, chunk + k * period);
        return whole_tops * period;
    }
    const std::ptrdiff_t count = std::min({period - phase, chunk_size, remaining});
    if (input.full(top)) {
        input.full_outputs<1>(top, phase, count, gain, chunk);
    } else {
        for (std::ptrdiff_t p = 0; p < count; ++p) chunk[p] = input.output(top, phase + p) * gain;
    }
    return count;
}

}  // namespace

// The same operations in the same order, once on SSE2 registers and once on AVX2's wider ones. The
// choice is made when the filter is built rather than by the loader, so that it comes after any
// sanitizer runtime has started.
struct zero_stuffed_filter::input : stuffed_input {
    using stuffed_input::stuffed_input;
};

namespace {

std::ptrdiff_t fill_chunk_sse2(const stuffed_input& input, double gain, std::ptrdiff_t index, std::ptrdiff_t remaining,
                               double* chunk) {
    return fill_chunk(input, gain, index, remaining, chunk);
}

[[gnu::target("avx2")]] std::ptrdiff_t fill_chunk_avx2(const stuffed_input& input, double gain, std::ptrdiff_t index,
                                                       std::ptrdiff_t remaining, double* chunk) {
    return fill_chunk(input, gain, index, remaining, chunk);
}

}  // namespace

zero_stuffed_filter::zero_stuffed_filter(std::span<const double> symbols, std::int32_t upsampling_period,
                                         std::size_t lead, std::span<const double> taps, double gain,
                                         filter_build build)
    : input_(std::make_unique<const input>(symbols, std::max(upsampling_period, 1), taps)),
      lead_(lead),
      gain_(gain),
      avx2_(false) {
    assert(upsampling_period >= 1);
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    avx2_ = build != filter_build::sse2 && has_avx2;
}

zero_stuffed_filter::~zero_stuffed_filter() = default;

void zero_stuffed_filter::fill(double* out, std::size_t first, std::size_t count) const {
    // An all-zero input: the sum stays +0.0.
    const std::size_t zeros = first < lead_ ? std::min(lead_ - first, count) : 0;
    std::fill(out, out + zeros, 0.0 * gain_);
    // Outputs counted after the lead from here on.
    const auto lead = static_cast<std::ptrdiff_t>(lead_);
    const auto start = static_cast<std::ptrdiff_t>(first);
    const std::ptrdiff_t end = start + static_cast<std::ptrdiff_t>(count) - lead;
    for (std::ptrdiff_t index = start + static_cast<std::ptrdiff_t>(zeros) - lead; index < end;) {
        double* const destination = out + (index + lead - start);
        index += avx2_ ? fill_chunk_avx2(*input_, gain_, index, end - index, destination)
                       : fill_chunk_sse2(*input_, gain_, index, end - index, destination);
    }
}

void zero_stuffed_filter::append(std::vector<double>& out, std::size_t count) const {
    reserve_samples(out, count);
    const std::size_t zeros = std::min(lead_, count);
    out.insert(out.end(), zeros, 0.0 * gain_);
    // Each piece as long as fill_chunk makes it, so that the pieces keep to whole tops.
    std::array<double, chunk_size> chunk;
    const auto outputs = static_cast<std::ptrdiff_t>(count - zeros);
    for (std::ptrdiff_t index = 0; index < outputs;) {
        const std::ptrdiff_t filled = avx2_ ? fill_chunk_avx2(*input_, gain_, index, outputs - index, chunk.data())
                                            : fill_chunk_sse2(*input_, gain_, index, outputs - index, chunk.data());
        out.insert(out.end(), chunk.begin(), chunk.begin() + filled);
        index += filled;
    }
}

void filter_zero_stuffed(std::vector<double>& out, std::size_t count, std::span<const double> symbols,
                         std::int32_t upsampling_period, std::size_t lead, std::span<const double> taps, double gain,
                         filter_build build) {
    zero_stuffed_filter(symbols, upsampling_period, lead, taps, gain, build).append(out, count);
}

}  // namespace korvi::iq
