#include "iq/filters/zero_stuffed_filter.hpp"

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <utility>
#include <vector>

// The vector helpers below have internal linkage and are inlined: no vector crosses an ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace korvi::iq {

namespace {

// Doubles side by side; GCC's generic vectors keep the arithmetic plain IEEE double multiplication
// and addition, lane by lane, on every target, so a wider instruction set changes no bit.
typedef double pair __attribute__((vector_size(2 * sizeof(double))));
typedef double quad __attribute__((vector_size(4 * sizeof(double))));
typedef double octet __attribute__((vector_size(8 * sizeof(double))));

template <typename group>
constexpr int lanes = sizeof(group) / sizeof(double);

// Inlined like every function that takes or gives a vector: each build passes vectors in its own
// registers.
template <typename group>
[[gnu::always_inline]] inline group load(const double* from) {
    group value;
    __builtin_memcpy(&value, from, sizeof value);
    return value;
}

// Symbol `top` of a window, and those before it at negative offsets.
inline const double* symbol_at(const symbol_window& window, std::ptrdiff_t top) {
    return window.values.data() + (top - static_cast<std::ptrdiff_t>(window.first));
}

// Output lead + top × Us + phase meets symbol s through tap phase + (top − s) × Us. Tap row t holds
// the taps t × Us .. t × Us + Us − 1, one per phase; the phases below last_row_width have `rows` taps,
// the others rows − 1. The symbols are read from a window that holds at least those the outputs meet.
class stuffed_input {
public:
    stuffed_input(std::size_t symbol_count, std::ptrdiff_t period, std::span<const double> taps)
        : symbol_count_(static_cast<std::ptrdiff_t>(symbol_count)),
          taps_(taps.data()),
          period_(period),
          rows_((static_cast<std::ptrdiff_t>(taps.size()) + period - 1) / period),
          last_row_width_(static_cast<std::ptrdiff_t>(taps.size()) - (rows_ - 1) * period),
          completed_(completes_last_row(static_cast<std::ptrdiff_t>(taps.size()), rows_, period)),
          row_taps_(taps.data()) {
        if (completed_) {
            completed_taps_.assign(taps.begin(), taps.end());
            completed_taps_.resize(static_cast<std::size_t>(rows_ * period_), 0.0);
            row_taps_ = completed_taps_.data();
            for (const std::ptrdiff_t width : {2, 4, 8}) spread_tail_taps(width);
        }
    }

    std::ptrdiff_t period() const { return period_; }
    std::ptrdiff_t rows() const { return rows_; }

    // The tops from first_full on, up to the last symbol, have all their taps on symbols.
    std::ptrdiff_t first_full() const { return std::max<std::ptrdiff_t>(rows_ - 1, 0); }
    std::ptrdiff_t symbol_count() const { return symbol_count_; }
    bool full(std::ptrdiff_t top) const { return top >= first_full() && top < symbol_count_; }

    // Any output before its gain, at the edges included.
    double output(const symbol_window& window, std::ptrdiff_t top, std::ptrdiff_t phase) const {
        const std::ptrdiff_t newest = std::min(top, symbol_count_ - 1);
        const std::ptrdiff_t past_end = top - newest;  // stuffed periods since the last symbol
        const std::ptrdiff_t terms = std::min(newest + 1, taps_in_phase(phase) - past_end);
        double sum = 0.0;
        if (terms > 0) {
            const double* tap = taps_ + phase + past_end * period_;
            const double* symbol = symbol_at(window, newest);
            for (std::ptrdiff_t t = 0; t < terms; ++t) {
                sum += tap[t * period_] * symbol[-t];
            }
        }
        return sum;
    }

    // The phases first .. first + count − 1 of `tops` neighbouring full tops from top, times gain,
    // top k's at destination + k × Us. Neighbouring phases read neighbouring taps and neighbouring tops
    // the same taps, so a group of phases is summed side by side for all the tops, each sum still in
    // tap order: the independent sums hide the latency of the additions. `rows` is the row count when
    // it is known at compile time, 0 otherwise. `checked`: whether the symbols may be infinite or NaN.
    template <typename widest, int rows, int tops, bool checked = true>
    [[gnu::always_inline]] void full_outputs(const symbol_window& window, std::ptrdiff_t top, std::ptrdiff_t first,
                                             std::ptrdiff_t count, double gain, double* destination) const {
        const std::ptrdiff_t end = first + count;
        if (!completed_) {
            // The phases from last_row_width on have a row less.
            const std::ptrdiff_t split = std::clamp(last_row_width_, first, end);
            phase_run<widest, rows, tops>(window, top, first, split, rows_, gain, destination);
            phase_run<widest, 0, tops>(window, top, split, end, rows_ - 1, gain, destination + (split - first));
            return;
        }
        // A zero tap of the completed last row adds a zero of either sign, which leaves a sum as it is
        // (a sum that starts at +0.0 is never −0.0), unless its symbol is infinite or NaN: such tops
        // sum only their own taps.
        if (checked && last_row_width_ < period_) {
            const double* oldest = symbol_at(window, top - (rows_ - 1));
            bool finite = true;
            for (int k = 0; k < tops; ++k) finite &= oldest[k] - oldest[k] == 0.0;
            if (!finite) {
                for (int k = 0; k < tops; ++k) {
                    for (std::ptrdiff_t p = 0; p < count; ++p) {
                        destination[k * period_ + p] = output(window, top + k, first + p) * gain;
                    }
                }
                return;
            }
        }
        constexpr int width = lanes<widest>;
        if constexpr (!checked && width > 1) {
            // The tails that divide the width: 1, 2 and 4 phases.
            const std::ptrdiff_t tail = period_ % width;
            if (first == 0 && end == period_) {
                if (tail == 1) return tops_with_spread_tail<widest, 1, rows, tops>(window, top, gain, destination);
                if constexpr (width > 2) {
                    if (tail == 2) return tops_with_spread_tail<widest, 2, rows, tops>(window, top, gain, destination);
                }
                if constexpr (width > 4) {
                    if (tail == 4) return tops_with_spread_tail<widest, 4, rows, tops>(window, top, gain, destination);
                }
            }
        }
        phase_run<widest, rows, tops>(window, top, first, end, rows_, gain, destination);
    }

    // Whether the symbols first .. end − 1 of a window may skip the check of each block of tops: no
    // zero tap completes the last row, or every one of them is finite. One pass over the symbols, side
    // by side, costs far less than a check per block.
    template <typename group>
    [[gnu::always_inline]] bool finite_symbols(const symbol_window& window, std::ptrdiff_t first,
                                               std::ptrdiff_t end) const {
        if (!completed_ || last_row_width_ == period_ || first >= end) return true;
        const double* symbol = symbol_at(window, first);
        const std::ptrdiff_t count = end - first;
        // x − x is +0.0 for a finite x and NaN otherwise, and a NaN stays in a sum; four sums hide the
        // latency of the additions.
        constexpr int width = lanes<group>;
        group sums[4] = {};
        std::ptrdiff_t n = 0;
        for (; n + 4 * width <= count; n += 4 * width) {
            for (int k = 0; k < 4; ++k) {
                const group value = load<group>(symbol + n + k * width);
                sums[k] += value - value;
            }
        }
        const group sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        double total = 0.0;
        for (int l = 0; l < width; ++l) total += sum[l];
        for (; n < count; ++n) total += symbol[n] - symbol[n];
        return total == 0.0;
    }

private:
    std::ptrdiff_t taps_in_phase(std::ptrdiff_t phase) const {
        return rows_ == 0 ? 0 : rows_ - (phase < last_row_width_ ? 0 : 1);
    }

    // The last row is completed with zero taps, so that every phase sums all rows, unless that would
    // more than double the taps (a period far longer than the filter).
    static bool completes_last_row(std::ptrdiff_t tap_count, std::ptrdiff_t rows, std::ptrdiff_t period) {
        return rows * period - tap_count <= tap_count;
    }

    // For each vector width, when the phases left over after whole vectors are tail = Us mod width
    // and tail divides the width: row t's taps of those phases, repeated width / tail times, so that
    // one vector sums the leftover phases of width / tail neighbouring tops.
    void spread_tail_taps(std::ptrdiff_t width) {
        const std::ptrdiff_t tail = period_ % width;
        if (tail == 0 || width % tail != 0 || tail == width) return;
        std::vector<double>& spread = spread_taps_[width == 2 ? 0 : width == 4 ? 1 : 2];
        spread.resize(static_cast<std::size_t>(rows_ * width));
        for (std::ptrdiff_t t = 0; t < rows_; ++t) {
            for (std::ptrdiff_t l = 0; l < width; ++l) {
                spread[static_cast<std::size_t>(t * width + l)] = row_taps_[t * period_ + period_ - tail + l % tail];
            }
        }
    }

    // Lane l of a vector of `width` lanes: value[l / tail] (a symbol per top, spread over its phases).
    template <typename group, int tail, std::size_t... lane>
    [[gnu::always_inline]] static group spread(const double* value, std::index_sequence<lane...>) {
        constexpr int width = lanes<group>;
        if constexpr (tail == 1) {
            return load<group>(value);
        } else {
            using narrow = std::conditional_t<width / tail == 2, pair, quad>;
            const narrow values = load<narrow>(value);
            return __builtin_shufflevector(values, values, static_cast<int>(lane / tail)...);
        }
    }

    // Every phase of `tops` neighbouring full tops of a completed filter: the phases below Us − tail
    // as phase_run sums them, the `tail` phases after them width / tail tops to a vector. Each output
    // still sums its taps in row order from +0.0: only the lanes it shares a vector with change.
    template <typename group, int tail, int rows, int tops>
    [[gnu::always_inline]] void tops_with_spread_tail(const symbol_window& window, std::ptrdiff_t top, double gain,
                                                      double* destination) const {
        constexpr int width = lanes<group>;
        constexpr int spread_tops = width / tail;
        if constexpr (tops % spread_tops != 0) {
            phase_run<group, rows, tops>(window, top, 0, period_, rows_, gain, destination);
        } else {
            const std::ptrdiff_t body = period_ - tail;
            phase_run<group, rows, tops>(window, top, 0, body, rows_, gain, destination);
            const double* taps = spread_taps_[width == 2 ? 0 : width == 4 ? 1 : 2].data();
            const std::ptrdiff_t row_end = rows > 0 ? rows : rows_;
            constexpr int vectors = tops / spread_tops;
            group sums[vectors] = {};
            const double* symbol = symbol_at(window, top);
            for (std::ptrdiff_t t = 0; t < row_end; ++t) {
                const group row = load<group>(taps + t * width);
                for (int v = 0; v < vectors; ++v) {
                    sums[v] +=
                        row * spread<group, tail>(symbol + v * spread_tops - t, std::make_index_sequence<width>{});
                }
            }
            for (int v = 0; v < vectors; ++v) {
                const group scaled = sums[v] * gain;
                double lanes_out[width];
                __builtin_memcpy(lanes_out, &scaled, sizeof scaled);
                for (int k = 0; k < spread_tops; ++k) {
                    __builtin_memcpy(destination + (v * spread_tops + k) * period_ + body, lanes_out + k * tail,
                                     tail * sizeof(double));
                }
            }
        }
    }

    // The phases first .. end − 1 in groups as wide as fit, over row_count rows.
    template <typename widest, int rows, int tops>
    [[gnu::always_inline]] void phase_run(const symbol_window& window, std::ptrdiff_t top, std::ptrdiff_t first,
                                          std::ptrdiff_t end, std::ptrdiff_t row_count, double gain,
                                          double* destination) const {
        // No lambda here: its body would not be built for the instruction set of the caller.
        constexpr int width = lanes<widest>;
        std::ptrdiff_t phase = first;
        for (; phase + 2 * width <= end; phase += 2 * width) {
            phase_group<widest, 2, rows, tops>(window, top, phase, row_count, gain, destination + phase - first);
        }
        if (phase + width <= end) {
            phase_group<widest, 1, rows, tops>(window, top, phase, row_count, gain, destination + phase - first);
            phase += width;
        }
        if constexpr (width > 4) {
            if (phase + 4 <= end) {
                phase_group<quad, 1, rows, tops>(window, top, phase, row_count, gain, destination + phase - first);
                phase += 4;
            }
        }
        if constexpr (width > 2) {
            if (phase + 2 <= end) {
                phase_group<pair, 1, rows, tops>(window, top, phase, row_count, gain, destination + phase - first);
                phase += 2;
            }
        }
        if (phase < end) {
            phase_group<double, 1, rows, tops>(window, top, phase, row_count, gain, destination + phase - first);
        }
    }

    // `groups` groups of neighbouring phases from first, for `tops` tops, over row_count rows (`rows`
    // of them when it is not 0).
    template <typename group, int groups, int rows, int tops>
    [[gnu::always_inline]] void phase_group(const symbol_window& window, std::ptrdiff_t top, std::ptrdiff_t first,
                                            std::ptrdiff_t row_count, double gain, double* destination) const {
        constexpr int width = lanes<group>;
        group sums[tops][groups] = {};
        const double* symbol = symbol_at(window, top);
        const double* row = row_taps_ + first;
        const std::ptrdiff_t row_end = rows > 0 ? rows : row_count;
        for (std::ptrdiff_t t = 0; t < row_end; ++t, row += period_) {
            group taps[groups];
            for (int g = 0; g < groups; ++g) taps[g] = load<group>(row + width * g);
            for (int k = 0; k < tops; ++k) {
                const double value = symbol[k - t];
                for (int g = 0; g < groups; ++g) sums[k][g] += taps[g] * value;
            }
        }
        for (int k = 0; k < tops; ++k) {
            for (int g = 0; g < groups; ++g) {
                const group scaled = sums[k][g] * gain;
                __builtin_memcpy(destination + k * period_ + width * g, &scaled, sizeof scaled);
            }
        }
    }

    std::ptrdiff_t symbol_count_;
    const double* taps_;
    std::ptrdiff_t period_;
    std::ptrdiff_t rows_;
    std::ptrdiff_t last_row_width_;
    bool completed_;
    std::vector<double> completed_taps_;  // the taps and the completed last row, when completed
    const double* row_taps_;              // the rows' taps: completed_taps_ or the taps themselves
    std::vector<double> spread_taps_[3];  // spread_tail_taps for 2, 4 and 8 lanes, where they apply
};

constexpr std::ptrdiff_t chunk_size = 512;

// `count` whole full tops from top into chunk, `block` at a time.
template <typename widest, int block, int rows, bool checked>
[[gnu::always_inline]] inline void whole_full_tops(const stuffed_input& input, const symbol_window& window, double gain,
                                                   std::ptrdiff_t top, std::ptrdiff_t count, double* chunk) {
    const std::ptrdiff_t period = input.period();
    std::ptrdiff_t k = 0;
    for (; k + block <= count; k += block) {
        input.full_outputs<widest, rows, block, checked>(window, top + k, 0, period, gain, chunk + k * period);
    }
    // The tops left over in halving blocks: a lone top's sums wait on each other's additions.
    if constexpr (block > 4) {
        if (k + 4 <= count) {
            input.full_outputs<widest, rows, 4, checked>(window, top + k, 0, period, gain, chunk + k * period);
            k += 4;
        }
    }
    if constexpr (block > 2) {
        if (k + 2 <= count) {
            input.full_outputs<widest, rows, 2, checked>(window, top + k, 0, period, gain, chunk + k * period);
            k += 2;
        }
    }
    for (; k < count; ++k) {
        input.full_outputs<widest, rows, 1, checked>(window, top + k, 0, period, gain, chunk + k * period);
    }
}

// The next outputs from output `index` (counted after the lead) on into chunk, at most `remaining` of
// them; answers how many. Whole full tops go `block` at a time; the rest of a top goes at most
// chunk_size outputs at a time.
template <typename widest, int block, int rows, bool checked>
[[gnu::always_inline]] inline std::ptrdiff_t fill_chunk(const stuffed_input& input, const symbol_window& window,
                                                        double gain, std::ptrdiff_t index, std::ptrdiff_t remaining,
                                                        double* chunk) {
    const std::ptrdiff_t period = input.period();
    const std::ptrdiff_t top = index / period;
    const std::ptrdiff_t phase = index % period;
    // Whole tops as far as they go: they need no room but their outputs, and every cut leaves tops
    // that do not fill a block.
    const std::ptrdiff_t whole_tops = std::min(remaining / period, input.symbol_count() - top);
    if (phase == 0 && whole_tops > 0 && input.full(top)) {
        whole_full_tops<widest, block, rows, checked>(input, window, gain, top, whole_tops, chunk);
        return whole_tops * period;
    }
    const std::ptrdiff_t count = std::min({period - phase, chunk_size, remaining});
    if (input.full(top)) {
        input.full_outputs<widest, rows, 1>(window, top, phase, count, gain, chunk);
    } else {
        for (std::ptrdiff_t p = 0; p < count; ++p) chunk[p] = input.output(window, top, phase + p) * gain;
    }
    return count;
}

// Outputs index .. end − 1 (counted after the lead) into out, chunk by chunk.
template <typename widest, int block, int rows, bool checked>
[[gnu::always_inline]] inline void fill_chunks(const stuffed_input& input, const symbol_window& window, double gain,
                                               std::ptrdiff_t index, std::ptrdiff_t end, double* out) {
    for (std::ptrdiff_t at = index; at < end;) {
        at += fill_chunk<widest, block, rows, checked>(input, window, gain, at, end - at, out + (at - index));
    }
}

// The kernel for one instruction set: the same operations in the same order on its registers. It is
// split into a function per row count and check, since the compilers take many minutes over one
// function that inlines all of them; each takes a whole fill, so the choice is made once per fill.
// `block` tops of two groups of sums fill the registers: four on the sixteen of SSE2 and AVX2, eight
// on the thirty-two of AVX-512.
struct sse2_kernel {
    template <int rows, bool checked>
    [[gnu::noinline]] static void fill(const stuffed_input& input, const symbol_window& window, double gain,
                                       std::ptrdiff_t index, std::ptrdiff_t end, double* out) {
        fill_chunks<pair, 4, rows, checked>(input, window, gain, index, end, out);
    }
    [[gnu::noinline]] static bool finite(const stuffed_input& input, const symbol_window& window, std::ptrdiff_t first,
                                         std::ptrdiff_t end) {
        return input.finite_symbols<pair>(window, first, end);
    }
};

struct avx2_kernel {
    template <int rows, bool checked>
    [[gnu::noinline, gnu::target("avx2")]] static void fill(const stuffed_input& input, const symbol_window& window,
                                                            double gain, std::ptrdiff_t index, std::ptrdiff_t end,
                                                            double* out) {
        fill_chunks<quad, 4, rows, checked>(input, window, gain, index, end, out);
    }
    [[gnu::noinline, gnu::target("avx2")]] static bool finite(const stuffed_input& input, const symbol_window& window,
                                                              std::ptrdiff_t first, std::ptrdiff_t end) {
        return input.finite_symbols<quad>(window, first, end);
    }
};

struct avx512_kernel {
    template <int rows, bool checked>
    [[gnu::noinline, gnu::target("avx512f")]] static void fill(const stuffed_input& input, const symbol_window& window,
                                                               double gain, std::ptrdiff_t index, std::ptrdiff_t end,
                                                               double* out) {
        fill_chunks<octet, 8, rows, checked>(input, window, gain, index, end, out);
    }
    [[gnu::noinline, gnu::target("avx512f")]] static bool finite(const stuffed_input& input,
                                                                 const symbol_window& window, std::ptrdiff_t first,
                                                                 std::ptrdiff_t end) {
        return input.finite_symbols<octet>(window, first, end);
    }
};

// The common row counts unrolled.
template <typename kernel, bool checked>
void fill_rows(const stuffed_input& input, const symbol_window& window, double gain, std::ptrdiff_t index,
               std::ptrdiff_t end, double* out) {
    switch (input.rows()) {
        case 1: return kernel::template fill<1, checked>(input, window, gain, index, end, out);
        case 2: return kernel::template fill<2, checked>(input, window, gain, index, end, out);
        case 3: return kernel::template fill<3, checked>(input, window, gain, index, end, out);
        case 4: return kernel::template fill<4, checked>(input, window, gain, index, end, out);
        case 5: return kernel::template fill<5, checked>(input, window, gain, index, end, out);
        case 6: return kernel::template fill<6, checked>(input, window, gain, index, end, out);
        case 7: return kernel::template fill<7, checked>(input, window, gain, index, end, out);
        case 8: return kernel::template fill<8, checked>(input, window, gain, index, end, out);
        default: return kernel::template fill<0, checked>(input, window, gain, index, end, out);
    }
}

// Outputs index .. end − 1 (counted after the lead) into out, the symbols they meet checked once.
template <typename kernel>
void fill_outputs(const stuffed_input& input, const symbol_window& window, double gain, std::ptrdiff_t index,
                  std::ptrdiff_t end, double* out) {
    const std::ptrdiff_t period = input.period();
    const std::ptrdiff_t oldest = std::max<std::ptrdiff_t>(index / period - (input.rows() - 1), 0);
    const std::ptrdiff_t newest = std::min((end - 1) / period, input.symbol_count() - 1);
    if (kernel::finite(input, window, oldest, newest + 1)) {
        fill_rows<kernel, false>(input, window, gain, index, end, out);
    } else {
        fill_rows<kernel, true>(input, window, gain, index, end, out);
    }
}

}  // namespace

// The choice of instruction set is made when the filter is built rather than by the loader, so that
// it comes after any sanitizer runtime has started.
struct zero_stuffed_filter::input : stuffed_input {
    using stuffed_input::stuffed_input;
};

zero_stuffed_filter::zero_stuffed_filter(std::span<const double> symbols, std::int32_t upsampling_period,
                                         std::size_t lead, std::span<const double> taps, double gain,
                                         filter_build build)
    : zero_stuffed_filter(symbols.size(), upsampling_period, lead, taps, gain, build) {
    symbols_ = symbols;
}

zero_stuffed_filter::zero_stuffed_filter(std::size_t symbol_count, std::int32_t upsampling_period, std::size_t lead,
                                         std::span<const double> taps, double gain, filter_build build)
    : input_(std::make_unique<const input>(symbol_count, std::max(upsampling_period, 1), taps)),
      lead_(lead),
      gain_(gain),
      build_(filter_build::sse2) {
    assert(upsampling_period >= 1);
    static const filter_build cpu_widest = __builtin_cpu_supports("avx512f") ? filter_build::avx512
                                           : __builtin_cpu_supports("avx2")  ? filter_build::avx2
                                                                             : filter_build::sse2;
    build_ = build == filter_build::widest ? cpu_widest : std::min(build, cpu_widest);
}

zero_stuffed_filter::~zero_stuffed_filter() = default;

void zero_stuffed_filter::fill(double* out, std::size_t first, std::size_t count) const {
    fill(out, first, count, {symbols_, 0});
}

void zero_stuffed_filter::fill(double* out, std::size_t first, std::size_t count, const symbol_window& window) const {
    // An all-zero input: the sum stays +0.0.
    const std::size_t zeros = first < lead_ ? std::min(lead_ - first, count) : 0;
    std::fill(out, out + zeros, 0.0 * gain_);
    // Outputs counted after the lead from here on.
    const auto lead = static_cast<std::ptrdiff_t>(lead_);
    const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(first + zeros) - lead;
    const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(first + count) - lead;
    if (index >= end) return;
    switch (build_) {
        case filter_build::avx512: return fill_outputs<avx512_kernel>(*input_, window, gain_, index, end, out + zeros);
        case filter_build::avx2: return fill_outputs<avx2_kernel>(*input_, window, gain_, index, end, out + zeros);
        default: return fill_outputs<sse2_kernel>(*input_, window, gain_, index, end, out + zeros);
    }
}

std::pair<std::size_t, std::size_t> zero_stuffed_filter::symbols_met(std::size_t first, std::size_t count) const {
    const std::size_t end = first + count;
    if (end <= lead_) return {0, 0};
    const auto period = static_cast<std::size_t>(input_->period());
    const std::size_t top_first = (std::max(first, lead_) - lead_) / period;
    const std::size_t top_last = (end - 1 - lead_) / period;
    const auto oldest_row = static_cast<std::size_t>(std::max<std::ptrdiff_t>(input_->rows() - 1, 0));
    const auto symbol_count = static_cast<std::size_t>(input_->symbol_count());
    const std::size_t from = std::min(top_first - std::min(top_first, oldest_row), symbol_count);
    return {from, std::max(from, std::min(top_last + 1, symbol_count))};
}

void zero_stuffed_filter::append(std::vector<double>& out, std::size_t count) const {
    const std::size_t old_size = out.size();
    out.resize(old_size + count);
    fill(out.data() + old_size, 0, count);
}

void filter_zero_stuffed(std::vector<double>& out, std::size_t count, std::span<const double> symbols,
                         std::int32_t upsampling_period, std::size_t lead, std::span<const double> taps, double gain,
                         filter_build build) {
    zero_stuffed_filter(symbols, upsampling_period, lead, taps, gain, build).append(out, count);
}

}  // namespace korvi::iq
