// The pulse figures against what the waveforms measure: the interference at the symbol centres of
// the raised-cosine spectra (QPSK, roll-off 0.35, 8 samples per symbol) and the modulation index
// of CPM frequency pulses.
#include "korvi_client/pulse_figures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace korvi::client;

TEST(PulseFigures, InterferenceIsTheMeasuredEvmFloor) {
    struct {
        int taps;
        double raised, root;  // EVM in %, measured on 8000 symbols of the library's waveforms (within 5 %)
    } cases[] = {{33, 4.43, 3.37}, {49, 1.54, 0.40}, {65, 0.28, 0.72}, {129, 0.074, 0.19}, {257, 0.011, 0.059}};
    for (const auto& c : cases) {
        EXPECT_NEAR(100 * spectrum_interference(c.taps, 8, 0.35, false), c.raised, 0.05 * c.raised) << c.taps;
        EXPECT_NEAR(100 * spectrum_interference(c.taps, 8, 0.35, true), c.root, 0.05 * c.root) << c.taps;
    }
    // An even count: the two filters delay by 95 samples together, and there the floor is low.
    EXPECT_NEAR(100 * spectrum_interference(96, 8, 0.35, true), 0.126, 0.01);
}

TEST(PulseFigures, TapsForInterferenceAreLongerAndBelowTheLimit) {
    std::optional<int> taps = taps_for_interference(10, 0.35, false, 0.001, 4, 100);
    ASSERT_TRUE(taps);
    EXPECT_EQ((*taps - 1) % 10, 0);
    EXPECT_LT(spectrum_interference(*taps, 10, 0.35, false), 0.001);
    EXPECT_GE(spectrum_interference(*taps - 10, 10, 0.35, false), 0.001);
    EXPECT_FALSE(taps_for_interference(10, 0.35, false, 1e-12, 4, 6));
}

TEST(PulseFigures, CpmIndexRatioOfEachPulse) {
    struct {
        const char* what;
        cpm_pulse pulse;
        double ratio, tolerance;
    } cases[] = {
        {"rectangle over one symbol", {4, 8, 1e-4, 8}, 1.0, 1e-12},
        {"rectangle one tap long", {4, 9, 1e-4, 8}, 1.125, 1e-12},
        {"rectangle of 20 taps at 10", {4, 20, 1e-4, 10}, 2.0, 1e-12},
        {"cosine over two symbols", {3, 17, 1e-4, 8}, 1.0, 1e-9},
        {"Gaussian BT 0.3, 1 symbol", {5, 9, 1e-4, 8, 0, 0.3}, 0.71, 0.005},
        {"Gaussian BT 0.3, 2 symbols", {5, 17, 1e-4, 8, 0, 0.3}, 0.958, 0.002},
        {"Gaussian BT 0.3, 3 symbols", {5, 25, 1e-4, 8, 0, 0.3}, 0.9977, 0.0005},
        {"raised cosine scaled, 97 taps", {1, 97, 1e-4, 8, 0.35, 0, true}, 0.168, 0.002},
        {"raised cosine scaled, 31 taps at 10", {1, 31, 1e-4, 10, 0.35, 0, true}, 0.68, 0.01},
        {"raised cosine scaled, 81 taps at 10", {1, 81, 1e-4, 10, 0.35, 0, true}, 0.25, 0.01},
        // From a bit list the spectra keep their unit sum, a pulse of area Ts: no modulation to speak of.
        {"raised cosine from a bit list", {1, 97, 1e-4, 8, 0.35, 0, false}, 2 * 1e-4 / 8, 1e-15},
    };
    for (const auto& c : cases) {
        std::optional<double> ratio = cpm_index_ratio(c.pulse);
        ASSERT_TRUE(ratio) << c.what;
        EXPECT_NEAR(*ratio, c.ratio, c.tolerance) << c.what;
    }
    EXPECT_FALSE(cpm_index_ratio({3, 5, 1e-4, 8}));  // shorter than a symbol: the library refuses it
}

}  // namespace
