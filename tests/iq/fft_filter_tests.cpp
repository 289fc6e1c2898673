#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bit_exact.hpp"
#include "iq/assembly/synthesis_memory.hpp"
#include "iq/filters/fft_filter.hpp"
#include "iq/filters/filter_form.hpp"
#include "iq/filters/fir_filter.hpp"
#include "iq/filters/shaped_branch.hpp"
#include "iq/filters/upsampling.hpp"
#include "random_values.hpp"

namespace korvi::iq {
namespace {

// The largest output a filter can give: max |input| × Σ |taps| × |gain|. The FFT form's rounding is
// measured against it.
double output_bound(std::span<const double> input, std::span<const double> taps, double gain) {
    double peak = 0.0;
    for (double v : input) peak = std::max(peak, std::fabs(v));
    double taps_sum = 0.0;
    for (double t : taps) taps_sum += std::fabs(t);
    return peak * taps_sum * std::fabs(gain);
}

// Measured worst case below 1e-15, the direct form's own rounding included.
constexpr double fft_tolerance = 1e-14;

testing::AssertionResult near_direct_form(std::span<const double> input, std::span<const double> taps, double gain,
                                          std::span<const double> actual) {
    std::vector<double> expected(input.begin(), input.end());
    fir_filter_in_place(expected, taps, gain);
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
    const double allowed = fft_tolerance * output_bound(input, taps, gain);
    for (std::size_t n = 0; n < actual.size(); ++n) {
        if (!(std::fabs(actual[n] - expected[n]) <= allowed))
            return testing::AssertionFailure() << "sample " << n << ": " << actual[n] << " against " << expected[n];
    }
    return testing::AssertionSuccess();
}

TEST(fft_filter, equals_the_direct_form_within_rounding) {
    struct row {
        std::size_t taps, samples;
        double gain;
    };
    // 100 taps take transforms of 512, blocks of 413 outputs; the blocks are filtered in pairs.
    constexpr std::size_t block = 512 - 99;
    for (const row& r : std::vector<row>{
             {1, 1, 1.0},
             {1, 50, -0.5},
             {7, 3, 2.0},  // signal shorter than the taps
             {100, 1, 1.0},
             {100, 99, 1.0},
             {100, block - 1, 3.0},
             {100, block, 3.0},           // exactly one block
             {100, block + 1, 3.0},       // a second block of one output
             {100, 2 * block, 10.0},      // one pair
             {100, 3 * block + 5, -1.0},  // a pair and a block alone
             {100, 5000, 1.0},
             {1025, 700, 10.0},  // fewer samples than taps: one short transform
             {1500, 20000, 1.0},
             {4096, 4096 * 3 + 1, 2.5},
         }) {
        SCOPED_TRACE(testing::Message() << r.taps << " taps, " << r.samples << " samples");
        const std::vector<double> input = random_values(r.samples, 5);
        const std::vector<double> taps = random_values(r.taps, 6);  // about half of them negative
        std::vector<double> actual = input;
        fft_filter_in_place(actual, taps, r.gain);
        EXPECT_TRUE(near_direct_form(input, taps, r.gain, actual));
    }
    std::vector<double> empty;
    fft_filter_in_place(empty, random_values(3, 7), 1.0);
    EXPECT_TRUE(empty.empty());
}

TEST(fft_filter, work_memory_follows_the_taps_the_signal_reaches) {
    EXPECT_EQ(fft_filter_block_length(100, 0), 0u);
    EXPECT_EQ(fft_filter_block_length(100, 5000), 512u);
    EXPECT_EQ(fft_filter_block_length(100, 200), 512u);  // 299 points cover the whole signal
    EXPECT_EQ(fft_filter_block_length(100, 50), 128u);   // only 50 taps reach a sample
    EXPECT_EQ(fft_filter_block_length(1 << 20, 1000000), std::size_t{1} << 21);
    EXPECT_EQ(fft_filter_block_length(1 << 20, 10000000), std::size_t{1} << 22);
    EXPECT_EQ(fft_filter_bytes(100, 5000), (512u + 257u) * 16u);
}

// A set-up that filters through FFTs is refused before allocating when their work memory does not fit.
TEST(fft_filter, synthesis_memory_counts_its_work) {
    const synthesis_extent direct{100000, 2, 10.0, 1024, false};  // 1000010 samples
    synthesis_extent by_fft = direct;
    by_fft.tap_count = 2000;
    EXPECT_EQ(synthesis_bytes(by_fft) - synthesis_bytes(direct), 976 * 8 + fft_filter_bytes(2000, 1000010));
    synthesis_extent stuffed = by_fft;  // 200 taps per output
    stuffed.zero_stuffing = true;
    EXPECT_EQ(synthesis_bytes(stuffed) - synthesis_bytes(by_fft), 1000010 * 8 - fft_filter_bytes(2000, 1000010));
}

// Only branches of more than fft_filter_threshold taps per output leave the exact forms.
TEST(filter_form, threshold_counts_the_taps_one_output_meets) {
    struct row {
        std::size_t taps;
        upsampling_method method;
        std::int32_t period;
        filter_form form;
    };
    for (const row& r : std::vector<row>{
             {1024, upsampling_method::hold, 10, filter_form::direct},
             {1025, upsampling_method::hold, 10, filter_form::fft},
             {10240, upsampling_method::zero_stuffing, 10, filter_form::direct},  // 1024 per output
             {10241, upsampling_method::zero_stuffing, 10, filter_form::fft},     // 1025 per output
             {1025, upsampling_method::zero_stuffing, 1, filter_form::fft},
         }) {
        EXPECT_EQ(choose_filter_form(r.taps, r.method, r.period), r.form) << r.taps << " taps, Us " << r.period;
    }
}

// The branch through either form: at the threshold bit for bit the direct form, above it within the
// FFT form's rounding, for both upsampling methods, with a lead of zeros and a tail.
TEST(shape_branch, long_filters_go_through_the_fft_form) {
    const std::vector<double> symbols = random_values(400, 8);
    const waveform_timing timing{4.0, 4, 1.0, 4.0, 0.25};
    constexpr std::size_t lead = 3, samples = 1600, length = 1610;
    for (const upsampling_method method : {upsampling_method::hold, upsampling_method::zero_stuffing}) {
        const bool held = method == upsampling_method::hold;
        const double gain = held ? 1.0 : 4.0;
        std::vector<double> input(lead, 0.0);
        (held ? upsample_hold : upsample_zero_stuff)(input, symbols, 4, samples);
        input.resize(length, 0.0);
        for (const std::size_t tap_count : {held ? std::size_t{1024} : std::size_t{4096}, std::size_t{4097}}) {
            SCOPED_TRACE(testing::Message() << (held ? "hold, " : "zero stuffing, ") << tap_count << " taps");
            const std::vector<double> taps = random_values(tap_count, 9);
            std::vector<double> out(length);
            shape_branch(out, symbols, lead, samples, taps, timing, method, gain);
            if (choose_filter_form(tap_count, method, 4) == filter_form::direct) {
                std::vector<double> expected = input;
                fir_filter_in_place(expected, taps, gain);
                EXPECT_TRUE(bit_identical(out, expected));
            } else {
                EXPECT_TRUE(near_direct_form(input, taps, gain, out));
            }
        }
    }
}

}  // namespace
}  // namespace korvi::iq
