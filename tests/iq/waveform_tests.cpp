#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "bit_exact.hpp"
#include "iq/assembly/iq_waveform.hpp"
#include "iq/assembly/phase_accumulation.hpp"
#include "iq/assembly/quadrature_delay.hpp"
#include "iq/assembly/synthesis_memory.hpp"
#include "iq/filters/fir_filter.hpp"
#include "iq/filters/upsampling.hpp"
#include "iq/filters/zero_stuffed_filter.hpp"
#include "random_values.hpp"

namespace korvi::iq {
namespace {

TEST(upsampling, hold_and_zero_stuffing) {
    const std::vector<double> symbols{1, -1};
    std::vector<double> out;
    upsample_hold(out, symbols, 3, 6);
    EXPECT_EQ(out, (std::vector<double>{1, 1, 1, -1, -1, -1}));
    out.clear();
    upsample_zero_stuff(out, symbols, 3, 6);
    EXPECT_EQ(out, (std::vector<double>{1, 0, 0, -1, 0, 0}));

    // Appended after what out holds; samples beyond the last symbol are zero, and a short count takes
    // only what fits.
    std::vector<double> longer{7.0};
    upsample_hold(longer, symbols, 3, 8);
    EXPECT_EQ(longer, (std::vector<double>{7, 1, 1, 1, -1, -1, -1, 0, 0}));
    std::vector<double> shorter;
    upsample_zero_stuff(shorter, symbols, 3, 4);
    EXPECT_EQ(shorter, (std::vector<double>{1, 0, 0, -1}));
}

TEST(quadrature_delay, truncated_fraction_of_a_symbol) {
    EXPECT_EQ(quadrature_delay(4, 0.5), 2);
    EXPECT_EQ(quadrature_delay(10, 0.3), 3);
    EXPECT_EQ(quadrature_delay(4, 0.35), 1);
    EXPECT_EQ(quadrature_delay(10, 0.0), 0);

    const std::vector<double> i_in{1, 2, 3}, q_in{4, 5, 6};
    std::vector<double> i_out, q_out;
    delay_quadrature(i_out, q_out, i_in, q_in, 2);
    EXPECT_EQ(i_out, (std::vector<double>{1, 2, 3, 0, 0}));
    EXPECT_EQ(q_out, (std::vector<double>{0, 0, 4, 5, 6}));
}

// The direct form spelled out: every product, zero inputs included.
std::vector<double> textbook_fir(const std::vector<double>& input, const std::vector<double>& taps) {
    std::vector<double> out(input.size());
    for (std::size_t n = 0; n < input.size(); ++n) {
        double sum = 0.0;
        for (std::size_t j = 0; j < taps.size(); ++j) sum += taps[j] * (j <= n ? input[n - j] : 0.0);
        out[n] = sum;
    }
    return out;
}

TEST(fir_filter, direct_form_without_tail) {
    std::vector<double> out;
    fir_filter(out, std::vector<double>{1, 0, 0, 2, 0}, std::vector<double>{1, -2, 3});
    EXPECT_EQ(out, (std::vector<double>{1, -2, 3, 2, -4}));

    const std::vector<double> input = random_values(203, 1);
    for (std::size_t tap_count : {1u, 2u, 5u, 31u}) {
        const std::vector<double> taps = random_values(tap_count, 2);
        fir_filter(out, input, taps);
        EXPECT_TRUE(bit_identical(out, textbook_fir(input, taps))) << tap_count << " taps";
    }
}

TEST(fir_filter, single_unit_tap_copies_with_the_filters_signed_zero) {
    std::vector<double> signal{0.5, -0.0, -3.0};
    fir_filter_in_place(signal, std::vector<double>{1.0}, 1.0);
    EXPECT_TRUE(bit_identical(signal, textbook_fir({0.5, -0.0, -3.0}, {1.0})));
    EXPECT_TRUE(bit_identical(signal, std::vector<double>{0.5, 0.0, -3.0}));
}

TEST(filter_zero_stuffed, equals_the_direct_form_bit_for_bit) {
    struct row {
        std::int32_t period;
        std::size_t taps, symbols, lead, tail;
    };
    for (const row& r : std::vector<row>{
             {1, 7, 40, 0, 0},
             {2, 5, 33, 1, 2},
             {3, 31, 17, 0, 3},  // N not a multiple of Us
             {4, 8, 25, 2, 0},   // N a multiple of Us
             {10, 31, 50, 5, 0},
             {10, 3, 9, 0, 25},   // tail longer than the filter
             {7, 40, 3, 4, 60},   // filter longer than the symbols
             {3, 31, 700, 2, 5},  // several blocks of whole periods and a partial one
             // Phases left over after whole vectors that several tops share a vector for: 4 of 12,
             // 1 of 9, 2 of 6 and 1 of 5 (on 8, 4 or 2 lanes), 2 of 10 for 40 taps (no zero taps).
             {12, 45, 100, 3, 7},
             {9, 31, 101, 0, 4},
             {6, 17, 90, 1, 0},
             {5, 14, 77, 2, 3},
             {10, 40, 120, 0, 1},
         }) {
        const std::vector<double> symbols = random_values(r.symbols, 3);
        const std::vector<double> taps = random_values(r.taps, 4);  // about half of them negative
        const double gain = r.period;

        std::vector<double> stuffed(r.lead, 0.0);
        upsample_zero_stuff(stuffed, symbols, r.period, r.symbols * r.period);
        stuffed.insert(stuffed.end(), r.tail, 0.0);
        std::vector<double> expected;
        fir_filter(expected, stuffed, taps);
        for (double& sample : expected) sample *= gain;

        for (const filter_build build : {filter_build::sse2, filter_build::avx2, filter_build::avx512}) {
            std::vector<double> actual;
            filter_zero_stuffed(actual, stuffed.size(), symbols, r.period, r.lead, taps, gain, build);
            EXPECT_TRUE(bit_identical(actual, expected))
                << "Us " << r.period << ", " << r.taps << " taps, build " << static_cast<int>(build);
        }

        // Filled in pieces that start anywhere, inside the lead and inside a period, as threads fill
        // them.
        const zero_stuffed_filter filter(symbols, r.period, r.lead, taps, gain);
        std::vector<double> pieces(stuffed.size());
        constexpr std::size_t lengths[] = {1, 7, 513, 3};
        for (std::size_t first = 0, n = 0; first < pieces.size(); first += lengths[n++ % 4]) {
            filter.fill(pieces.data() + first, first, std::min(lengths[n % 4], pieces.size() - first));
        }
        EXPECT_TRUE(bit_identical(pieces, expected)) << "in pieces, Us " << r.period << ", " << r.taps << " taps";

        // The same pieces from windows that hold only the symbols each piece meets.
        const zero_stuffed_filter windowed(symbols.size(), r.period, r.lead, taps, gain);
        std::vector<double> from_windows(stuffed.size());
        for (std::size_t first = 0, n = 0; first < from_windows.size(); first += lengths[n++ % 4]) {
            const std::size_t count = std::min(lengths[n % 4], from_windows.size() - first);
            const auto [from, to] = windowed.symbols_met(first, count);
            const std::vector<double> window(symbols.begin() + static_cast<std::ptrdiff_t>(from),
                                             symbols.begin() + static_cast<std::ptrdiff_t>(to));
            windowed.fill(from_windows.data() + first, first, count, {window, from});
        }
        EXPECT_TRUE(bit_identical(from_windows, expected)) << "windows, Us " << r.period << ", " << r.taps << " taps";
    }
}

// Periods longer than the filter's work chunk, a tap row that reaches only some phases, and an
// infinite symbol, whose products must reach exactly the outputs the direct form gives them; both
// instruction-set builds.
TEST(filter_zero_stuffed, long_periods_and_infinite_symbols_equal_the_direct_form) {
    struct row {
        std::int32_t period;
        std::size_t taps, symbols, lead, tail;
    };
    for (const row& r : std::vector<row>{{700, 1500, 5, 3, 800},
                                         {1300, 1301, 2, 0, 0},
                                         {9, 23, 40, 1, 30},
                                         {10, 31, 60, 2, 15},
                                         {40, 5, 20, 3, 50}}) {  // a last row too short to be completed with zeros
        std::vector<double> symbols = random_values(r.symbols, 5);
        symbols[r.symbols / 2] = std::numeric_limits<double>::infinity();
        const std::vector<double> taps = random_values(r.taps, 6);

        std::vector<double> stuffed(r.lead, 0.0);
        upsample_zero_stuff(stuffed, symbols, r.period, r.symbols * r.period);
        stuffed.insert(stuffed.end(), r.tail, 0.0);
        std::vector<double> expected;
        fir_filter(expected, stuffed, taps);
        for (double& sample : expected) sample *= 2.0;

        for (const filter_build build : {filter_build::sse2, filter_build::avx2, filter_build::avx512}) {
            std::vector<double> actual;
            filter_zero_stuffed(actual, stuffed.size(), symbols, r.period, r.lead, taps, 2.0, build);
            EXPECT_TRUE(bit_identical(actual, expected))
                << "Us " << r.period << ", " << r.taps << " taps, build " << static_cast<int>(build);
        }
    }
}

TEST(accumulate_phase, integrates_the_previous_sample) {
    std::vector<double> samples{1, 2, 3, 100};
    accumulate_phase(samples, 2);
    EXPECT_EQ(samples, (std::vector<double>{0, 0.5, 1.5, 3.0}));
    // The same sum from steps divided beforehand, in pieces.
    std::vector<double> steps{1, 2, 3, 100};
    divide_by_sample_rate(steps, 2);
    phase_accumulator accumulator(2);
    accumulator.advance_by_steps(std::span(steps).first(1));
    accumulator.advance_by_steps(std::span(steps).subspan(1));
    EXPECT_EQ(steps, samples);
}

TEST(build_time_grid, index_times_sample_period) {
    iq_waveform waveform;
    waveform.sample_period = 1e-9;
    waveform.i_samples.resize(10);
    build_time_grid(waveform);
    ASSERT_EQ(waveform.times.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(waveform.times[i], static_cast<double>(i) * 1e-9);
    EXPECT_DOUBLE_EQ(waveform.times[9], 9e-9);
}

TEST(synthesis_memory, counts_the_vectors_the_work_block_the_taps_and_the_symbols) {
    // 4 symbols at upfactor 2.5: (4 + 1) × 2.5 = 12.5, so 13 samples per vector.
    const synthesis_extent held{4, 2, 2.5, 31, false};
    EXPECT_EQ(synthesis_bytes(held), 3u * 13 * 8 + 31 * 8 + 4 * (28 + 5 * 2));
    synthesis_extent stuffed = held;
    stuffed.zero_stuffing = true;
    EXPECT_EQ(synthesis_bytes(stuffed), synthesis_bytes(held) + 13 * 8);
    // The largest count at the largest upfactor does not wrap.
    EXPECT_GT(synthesis_bytes({2147483647, 31, 1e300, 2147483647, true}), std::uint64_t{1} << 63);
}

TEST(synthesis_memory, refuses_beyond_the_budget_naming_both_in_binary_units) {
    EXPECT_EQ(memory_refusal(1024, 1024), std::nullopt);
    EXPECT_EQ(memory_refusal(std::uint64_t{12} << 30, std::uint64_t{3} << 29),
              "the waveform needs 12.0 GiB of memory, more than the 1.5 GiB this process can have");
    struct row {
        std::uint64_t bytes;
        const char* text;
    };
    for (const row& r : std::vector<row>{{0, "0 bytes"},
                                         {1023, "1023 bytes"},
                                         {1536, "1.5 KiB"},
                                         {std::uint64_t{5} << 20, "5.0 MiB"},
                                         {UINT64_MAX, "16.0 EiB"}})
        EXPECT_EQ(human_bytes(r.bytes), r.text);
    EXPECT_GT(machine_memory_bytes(), std::uint64_t{1} << 20);
}

}  // namespace
}  // namespace korvi::iq
