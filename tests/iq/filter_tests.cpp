/*
 * Checks the pulse-shaping filter designs and the numerical helpers beside them. Each design
 * function fills the vector it is given and returns an optional error, so a false result means
 * success; failure turns an error into the text the tests compare. Normalisation is a separate
 * step that rescales designed taps in place. Expected values come from closed forms, symmetry or
 * sums, with tolerances where rounding or the truncated constants matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "iq/pulses/approx_erf.hpp"
#include "iq/pulses/cosine_pulse.hpp"
#include "iq/pulses/frequency_sampling_transform.hpp"
#include "iq/pulses/gaussian_pulse.hpp"
#include "iq/pulses/raised_cosine.hpp"
#include "iq/pulses/rectangular_pulse.hpp"
#include "iq/pulses/tap_normalization.hpp"
#include "models/iq_sources/iq_diagnostic.hpp"

namespace korvi::iq {
namespace {

// The truncated π and 2π break exact symmetry by about 1e-9.
constexpr double symmetry_tolerance = 1e-8;

// Meant for odd counts, where n / 2 is the centre: tap 4 of 9. max_element returns the first
// maximum, so an equal peak further left would fail.
void expect_symmetric_with_peak_at_centre(const std::vector<double>& taps) {
    const std::size_t n = taps.size();
    for (std::size_t t = 0; t < n / 2; ++t) {
        EXPECT_NEAR(taps[t], taps[n - 1 - t], symmetry_tolerance) << "tap " << t;
    }
    EXPECT_EQ(std::max_element(taps.begin(), taps.end()) - taps.begin(), static_cast<std::ptrdiff_t>(n / 2));
}

// The text the host would receive for a failed design; empty for success.
std::string failure(const design_error& error) { return error ? format_diagnostic(*error) : ""; }

// The start value 0.0 makes accumulate add in double; an integer 0 would truncate each partial
// sum.
double sum(const std::vector<double>& taps) { return std::accumulate(taps.begin(), taps.end(), 0.0); }

// The sum of the taps is the spectrum at frequency 0, which is 1. The root form has the higher
// centre tap because the square root of a value between 0 and 1 is never smaller than the value,
// and the centre adds up all spectrum points in phase.
TEST(raised_cosine_spectra, symmetric_linear_phase_with_unit_sum) {
    std::vector<double> raised;
    std::vector<double> root;
    ASSERT_FALSE(design_raised_cosine(raised, 1, 4, 9, 0.5));
    ASSERT_FALSE(design_root_raised_cosine(root, 1, 4, 9, 0.5));
    for (const std::vector<double>* taps : {&raised, &root}) {
        ASSERT_EQ(taps->size(), 9u);
        expect_symmetric_with_peak_at_centre(*taps);
        EXPECT_LT(taps->front(), 0.0);
        EXPECT_LT(taps->back(), 0.0);
        EXPECT_NEAR(sum(*taps), 1.0, 1e-8);
    }
    EXPECT_GT(root[4], raised[4]);
}

TEST(raised_cosine_spectra, zero_roll_off_is_an_ideal_low_pass) {
    // Δf = 4/9: H is 1 at 0 and 4/9, below 1/(2T) = 0.5, and 0 above.
    std::vector<double> taps;
    ASSERT_FALSE(design_raised_cosine(taps, 1, 4, 9, 0.0));
    // Only the points at 0 and ±4/9 remain, which gives the constant and one cosine; the centre
    // tap is 3 / 9.
    for (int n = 0; n < 9; ++n) {
        EXPECT_NEAR(taps[n], (1 + 2 * std::cos(2 * M_PI * (n - 4) / 9)) / 9, 1e-8) << n;
    }
}

// At 10 samples per symbol a single tap is far shorter than a symbol, yet this design accepts it;
// only a count of 0 is refused here.
TEST(raised_cosine_spectra, single_tap_is_exactly_one_and_even_counts_stay_finite) {
    std::vector<double> taps;
    ASSERT_FALSE(design_raised_cosine(taps, 614400, 6144000, 1, 0.35));
    EXPECT_EQ(taps, std::vector<double>{1.0});

    // An even count leaves one point out of the symmetric extension, taken as zero.
    ASSERT_FALSE(design_root_raised_cosine(taps, 1, 4, 8, 0.5));
    ASSERT_EQ(taps.size(), 8u);
    EXPECT_TRUE(std::all_of(taps.begin(), taps.end(), [](double t) { return std::isfinite(t); }));
    EXPECT_NEAR(sum(taps), 1.0, 1e-8);

    EXPECT_EQ(failure(design_raised_cosine(taps, 1, 4, 0, 0.5)),
              "raised-cosine spectrum needs at least 1 tap (nTaps = 0)");
}

// The chirp-z form takes over from the direct sum above the limit; on both sides of it the two
// transforms must agree, for odd and even counts, on a spectrum with no symmetry to hide behind.
TEST(frequency_sampling_transform, chirp_form_agrees_with_the_direct_sum_at_the_limit) {
    for (const std::int32_t count : {direct_transform_limit, direct_transform_limit + 1}) {
        const auto size = static_cast<std::size_t>(count);
        std::vector<double> real(size), imaginary(size), direct(size), chirp(size);
        for (std::size_t m = 0; m < size; ++m) {
            real[m] = std::sin(0.37 * m) / (1.0 + m % 7);
            imaginary[m] = std::cos(1.3 * m) / (1.0 + m % 5);
        }
        // Both forms are called directly, so each runs on both sides of the limit whichever one a
        // design would pick.
        inverse_transform_direct(real, imaginary, direct);
        inverse_transform_chirp(real, imaginary, chirp);
        double worst = 0;
        for (std::size_t n = 0; n < size; ++n) worst = std::max(worst, std::fabs(direct[n] - chirp[n]));
        EXPECT_LT(worst, 1e-12) << count;
    }
}

TEST(pulse_designs, more_taps_than_the_limit_are_refused) {
    std::vector<double> taps;
    EXPECT_EQ(failure(design_raised_cosine(taps, 1, 8, max_tap_count + 1, 0.35)),
              "raised-cosine spectrum takes at most 1048576 taps (nTaps = 1048577)");
    EXPECT_EQ(failure(design_cosine_pulse(taps, 1, 8, max_tap_count + 1)),
              "cosine pulse takes at most 1048576 taps (nTaps = 1048577)");
    EXPECT_EQ(failure(design_gaussian_pulse(taps, 1, 8, 0.5, 2147483647)),
              "Gaussian pulse takes at most 1048576 taps (nTaps = 2147483647)");
}

// 9 taps span 8 intervals, two symbols of 4 samples, and follow (1 - cos(2πn / 8)) / 4. They add
// up to 2, hence the division by 2 after normalisation.
TEST(cosine_pulse, arch_over_whole_symbols_and_normalisation) {
    std::vector<double> taps;
    ASSERT_FALSE(design_cosine_pulse(taps, 1, 4, 9));  // Ts 0.25, T 1: sps 4, Lp 2
    const double r = std::sqrt(2.0) / 2;
    const std::vector<double> expected{0, (1 - r) / 4, 0.25, (1 + r) / 4, 0.5, (1 + r) / 4, 0.25, (1 - r) / 4, 0};
    ASSERT_EQ(taps.size(), expected.size());
    for (std::size_t n = 0; n < taps.size(); ++n) EXPECT_NEAR(taps[n], expected[n], 1e-8) << n;

    const std::vector<double> designed = taps;
    ASSERT_FALSE(normalize_abs_sum(taps, pulse_shape::cosine));
    for (std::size_t n = 0; n < taps.size(); ++n) EXPECT_NEAR(taps[n], designed[n] / 2, 1e-8) << n;
}

// At 10 samples per symbol the cosine pulse needs 11 taps, both ends included, while the
// rectangular pulse needs just 4 at 4 samples per symbol.
TEST(pulse_designs, report_pulses_shorter_than_one_symbol) {
    std::vector<double> taps;
    EXPECT_EQ(failure(design_cosine_pulse(taps, 1, 10, 5)),
              "cosine pulse needs at least 11 taps for one symbol (nTaps = 5)");
    EXPECT_FALSE(design_cosine_pulse(taps, 1, 10, 11));
    EXPECT_EQ(failure(design_rectangular_pulse(taps, 1, 4, 3)),
              "rectangular pulse needs at least 4 taps for one symbol (nTaps = 3)");
    EXPECT_EQ(failure(design_cosine_pulse(taps, 2, 1, 9)),
              "cosine pulse needs at least one sample per symbol (samples per symbol = 0.5)");
    // True means an error here: half a sample per symbol is refused for the Gaussian pulse too.
    EXPECT_TRUE(design_gaussian_pulse(taps, 2, 1, 0.5, 9));
}

TEST(gaussian_pulse, positive_symmetric_and_normalisable) {
    std::vector<double> taps;
    ASSERT_FALSE(design_gaussian_pulse(taps, 1, 4, 0.5, 9));
    ASSERT_EQ(taps.size(), 9u);
    EXPECT_TRUE(std::all_of(taps.begin(), taps.end(), [](double t) { return t > 0; }));
    expect_symmetric_with_peak_at_centre(taps);
    ASSERT_FALSE(normalize_abs_sum(taps, pulse_shape::gaussian));
    EXPECT_NEAR(sum(taps), 1.0, 1e-15);

    // Shorter than one symbol the pulse is centred at 0, so its peak is tap 0.
    ASSERT_FALSE(design_gaussian_pulse(taps, 1, 4, 0.5, 3));
    EXPECT_EQ(std::max_element(taps.begin(), taps.end()), taps.begin());
}

// The design itself succeeds with taps of 0; the failure comes from normalisation, which would
// divide by their sum. It must leave the taps untouched.
TEST(gaussian_pulse, zero_bandwidth_cannot_be_normalised) {
    std::vector<double> taps;
    ASSERT_FALSE(design_gaussian_pulse(taps, 1, 4, 0.0, 9));
    const std::vector<double> designed = taps;
    EXPECT_EQ(failure(normalize_abs_sum(taps, pulse_shape::gaussian)),
              "cannot normalise the Gaussian pulse: its taps are all 0");
    EXPECT_EQ(taps, designed);
}

// The rows fit a tap value of 1 / (2 × L), with L = (taps - 1) / 4 in whole symbols and at least
// 1. 9 taps give L 2 and 0.25; 8 taps give L 1 and 0.5.
TEST(rectangular_pulse, length_in_symbols) {
    struct row {
        std::int32_t taps;
        double value;
    };
    for (const row& r : std::vector<row>{{9, 0.25}, {4, 0.5}, {5, 0.5}, {8, 0.5}}) {
        std::vector<double> taps;
        ASSERT_FALSE(design_rectangular_pulse(taps, 1, 4, r.taps)) << r.taps;
        EXPECT_EQ(taps, std::vector<double>(static_cast<std::size_t>(r.taps), r.value)) << r.taps;
    }
}

// The length is 2 × max(1, (taps - 1) / samples per symbol), so 2147483647 taps at one sample give
// 2 × 2147483646 = 4294967292. The doubling has to be done in 64 bits.
TEST(rectangular_pulse, length_beyond_the_32_bit_range) {
    constexpr std::int32_t most = 2147483647;
    EXPECT_EQ(rectangular_pulse_length(1, most), 4294967292);
    EXPECT_EQ(rectangular_pulse_length(1, (1 << 30) + 2), 2147483650);
    EXPECT_EQ(rectangular_pulse_length(most, most), 2);
    EXPECT_EQ(rectangular_pulse_length(4, 9), 4);
}

// The peak 4 scales the taps, then Ln × T = (5 - 1) / 2 × 0.5 = 1 leaves them unchanged. At 10
// samples per symbol Ln would be 0, so 5 taps are refused and kept as they were.
TEST(normalize_peak_length, divides_by_peak_then_by_length) {
    std::vector<double> taps{1, 2, 4, 2, 1};
    ASSERT_FALSE(normalize_peak_length(taps, 2, 0.5, pulse_shape::raised_cosine));  // Ln = 2, Ln × T = 1
    EXPECT_EQ(taps, (std::vector<double>{0.25, 0.5, 1, 0.5, 0.25}));

    std::vector<double> short_taps{1, 2, 4, 2, 1};
    EXPECT_EQ(failure(normalize_peak_length(short_taps, 10, 1, pulse_shape::raised_cosine)),
              "raised-cosine spectrum needs at least 11 taps for one symbol (nTaps = 5)");
    EXPECT_EQ(short_taps, (std::vector<double>{1, 2, 4, 2, 1}));

    std::vector<double> negative{-1, -2, -1};
    EXPECT_EQ(failure(normalize_peak_length(negative, 1, 1, pulse_shape::root_raised_cosine)),
              "cannot normalise the root-raised-cosine spectrum: no tap is above 0");
}

// The approximation must lie strictly above erf at 0.5, so std::erf put in its place would fail.
// Oddness is checked exactly, not within a tolerance.
TEST(approx_erf, close_above_and_odd) {
    const double excess = approx_erf(0.5) - std::erf(0.5);
    EXPECT_GT(excess, 0.0);
    EXPECT_LT(excess, 1e-6);
    for (double x : {0.1, 0.5, 1.3, 3.0, 7.0}) {
        EXPECT_EQ(approx_erf(-x), -approx_erf(x)) << x;
        EXPECT_NEAR(approx_erf(x), std::erf(x), 1.5e-7) << x;
    }
}

}  // namespace
}  // namespace korvi::iq
