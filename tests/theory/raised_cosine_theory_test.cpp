// The raised-cosine spectra against the textbook: linear phase for every tap count, the spectrum of
// a QPSK signal at half the symbol rate, its occupied bandwidth, and the zero-ISI property of a
// root-raised-cosine pair.
#include <gtest/gtest.h>

#include <numeric>

#include "iq/pulses/raised_cosine.hpp"
#include "iq_models/model_harness.hpp"
#include "theory/signal_measures.hpp"

namespace korvi_theory {
namespace {

using korvi_test::model_under_test;
using korvi_test::settings;
using qam = korvi::qam_iq_source;

constexpr double beta = 0.35;

// Oppenheim and Schafer, Discrete-Time Signal Processing, 3rd ed., §8.5 and §5.7.3: the inverse
// DFT of a conjugate-symmetric spectrum, X[N − m] = conj X[m], is real; with the linear phase of a
// delay of (N − 1)/2 samples it is symmetric about (N − 1)/2 (a type II filter for even N, whose
// response must vanish at half the sample rate, so X[N/2] = 0), and Σ h[n] = X[0] = 1. The
// response then follows the odd design next to it: at Rs/4, well inside the passband, it is 1.
TEST(raised_cosine_theory, even_tap_counts_give_symmetric_linear_phase_pulses_with_unit_sum) {
    for (const auto design : {&korvi::iq::design_raised_cosine, &korvi::iq::design_root_raised_cosine}) {
        for (const std::int32_t count : {32, 64}) {
            SCOPED_TRACE(testing::Message() << count << " taps");
            std::vector<double> taps;
            ASSERT_FALSE(design(taps, 1, 8, count, beta));
            for (std::int32_t n = 0; n < count / 2; ++n) EXPECT_NEAR(taps[n], taps[count - 1 - n], 1e-8) << n;
            // The cut-off π of the designs leaves the sum short of 1 by a few 1e-9.
            EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-8);
            std::vector<double> odd;
            ASSERT_FALSE(design(odd, 1, 8, count + 1, beta));
            EXPECT_NEAR(decibels(response(taps, 0.25 / 8)), decibels(response(odd, 0.25 / 8)), 0.1);
            EXPECT_NEAR(decibels(response(taps, 0.25 / 8)), 0.0, 0.2);
        }
    }
}

// A long QPSK waveform (4-QAM) at 8 samples per symbol, from the seed.
std::vector<complex> qpsk_waveform(double filter_choice, double taps) {
    model_under_test<qam> model;
    model.host.stop_time = 16000;  // Fb = 2: 16001 symbols, 500 segments of the periodogram below
    const settings given{{"Fb", 2.0},   {"upfactor", 8.0}, {"nTaps", taps}, {"filtChoice", filter_choice},
                         {"seed", 5.0}, {"rollOff", beta}};
    if (model.commit(given) == KORVI_NONE) throw std::runtime_error("QPSK commit rejected");
    return complex_samples(model.table("I_t"), model.table("Q_t"));
}

// Proakis and Salehi, Digital Communications, 5th ed., §3.4-1: with independent symbols the power
// spectrum of a linearly modulated signal is |G(f)|² σ² / T; §9.2-1: the raised-cosine spectrum is
// half its DC value at f = 1/(2T), so the power there is 1/4 (−6 dB) of the power at DC for the
// raised cosine and 1/2 (−3 dB) for its square root; both vanish beyond (1 + β)/(2T), so 99 % of
// the power lies within (1 − β)/(2T) .. (1 + β)/(2T).
TEST(raised_cosine_theory, qpsk_power_spectrum_at_half_the_symbol_rate_and_occupied_bandwidth) {
    struct row {
        double filter_choice;
        double level_db;
    };
    constexpr std::size_t segment = 256;  // 32 symbols; Rs/2 is bin 16 from the centre
    for (const row& r : {row{1, -6.02}, row{2, -3.01}}) {
        for (const double taps : {65.0, 129.0}) {
            SCOPED_TRACE(testing::Message() << "filtChoice " << r.filter_choice << ", " << taps << " taps");
            const std::vector<double> power = averaged_periodogram(qpsk_waveform(r.filter_choice, taps), segment);
            const double at_dc = power[segment / 2];
            const double at_half_rate = 0.5 * (power[segment / 2 + 16] + power[segment / 2 - 16]);
            const double level = 10 * std::log10(at_half_rate / at_dc);
            EXPECT_NEAR(level, r.level_db, 0.3);
            const double bandwidth = occupied_bins(power, 0.99) / 32;  // in symbol rates
            EXPECT_GE(bandwidth, (1 - beta) / 2);
            EXPECT_LE(bandwidth, (1 + beta) / 2);
        }
    }
}

// Proakis and Salehi, §9.2-2: a root-raised-cosine transmitter followed by its matched filter is a
// raised-cosine (Nyquist) channel: at the symbol centres the intersymbol interference vanishes.
// The matched filter is the textbook impulse response, not the library's design.
TEST(raised_cosine_theory, root_raised_cosine_through_a_matched_filter_has_evm_under_0_3_percent) {
    constexpr std::size_t taps = 257, sps = 8;
    const std::vector<complex> received =
        convolve(qpsk_waveform(2, taps), textbook_root_raised_cosine(taps, sps, beta));
    // Transmit and receive filters each delay by (taps − 1)/2 samples; skip the edges.
    const std::size_t delay = taps - 1;
    const double evm = qpsk_evm(received, delay + 40 * sps, sps, 3900);
    EXPECT_LT(evm, 0.003);
}

}  // namespace
}  // namespace korvi_theory
