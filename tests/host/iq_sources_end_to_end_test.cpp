// korvi-host with the I/Q sources: the waveforms handed off, and what the vsiq_source plays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "host_run.hpp"

namespace korvi_host_test {
namespace {

// One-tap filter and hold upsampling: every sample of a symbol is its constellation point.
// Five symbols of 100 us cover the 400 us transient; the bit lists repeat from their start.
const char* const constellation_netlist =
    "held constellations\n"
    "Xq q 0 psk_iq_source M=4 Fb=20k upChoice=0 upfactor=8 filtChoice=1 nTaps=1 bitlist=\"#00011011\" fc=0\n"
    "Rq q 0 50\n"
    "Xm m 0 qam_iq_source M=16 Fb=40k d=2 upChoice=0 upfactor=8 filtChoice=1 nTaps=1\n"
    "+ bitlist=\"#0000010001111011\" fc=0 V0=1 V=0.5\n"
    "Rm m 0 50\n"
    ".tran 1u 400u\n"
    ".print v(q) v(m)\n";

TEST(IqSourcesEndToEnd, SymbolCentresLandOnTheConstellation) {
    host_run run = run_korvi_host("constellation", constellation_netlist);
    ASSERT_EQ(run.status, 0) << run.output;
    const int up = 8;
    const double symbol = 100e-6;

    csv_columns qpsk = run.csv("Xq_iq.csv");
    ASSERT_EQ(qpsk["I"].size(), 5u * up);
    const int psk_index[] = {0, 1, 2, 3, 0};  // bits 00 01 10 11, then 00 again
    for (int s = 0; s < 5; ++s) {
        double angle = psk_index[s] * 6.28318 / 4;
        std::size_t centre = std::size_t(s * up + up / 2);
        EXPECT_NEAR(qpsk["I"][centre], std::sqrt(0.5) * std::cos(angle), 1e-12) << "symbol " << s;
        EXPECT_NEAR(qpsk["Q"][centre], std::sqrt(0.5) * std::sin(angle), 1e-12) << "symbol " << s;
        EXPECT_NEAR(qpsk["time"][centre], s * symbol + (up / 2) * symbol / up, 1e-15);
    }

    csv_columns qam = run.csv("Xm_iq.csv");
    ASSERT_EQ(qam["I"].size(), 5u * up);
    const double qam_points[5][2] = {{-3, -3}, {-1, 3}, {-1, -3}, {1, 3}, {-3, -3}};  // 0000 0100 0111 1011 0000
    for (int s = 0; s < 5; ++s) {
        std::size_t centre = std::size_t(s * up + up / 2);
        EXPECT_DOUBLE_EQ(qam["I"][centre], qam_points[s][0]) << "symbol " << s;
        EXPECT_DOUBLE_EQ(qam["Q"][centre], qam_points[s][1]) << "symbol " << s;
    }

    // At baseband the node carries V0 + V * I: the host plays what was handed off.
    csv_columns tran = run.csv("tran.csv");
    ASSERT_EQ(tran["time"].size(), 401u);
    for (int s = 0; s < 4; ++s) {
        std::size_t sample = std::size_t(s * 100 + 50);  // the middle of symbol s, on the 1 us grid
        EXPECT_NEAR(tran["v(q)"][sample], std::sqrt(0.5) * std::cos(psk_index[s] * 6.28318 / 4), 1e-9);
        EXPECT_NEAR(tran["v(m)"][sample], 1.0 + 0.5 * qam_points[s][0], 1e-9);
    }
}

TEST(IqSourcesEndToEnd, CpmKeepsAUnitEnvelope) {
    host_run run = run_korvi_host("cpm",
                                  "cpm envelope\n"
                                  "Xc c 0 cpm_iq_source M=4 Fb=20k seed=9 upfactor=10 filtChoice=5 nTaps=31 BT=0.3\n"
                                  "+ freq_deviation=2.5k fc=20k\n"
                                  "Rc c 0 50\n"
                                  ".tran 1u 2m\n");
    ASSERT_EQ(run.status, 0) << run.output;
    csv_columns iq = run.csv("Xc_iq.csv");
    ASSERT_EQ(iq["I"].size(), 210u);  // 21 symbols of 10 samples cover 2 ms
    double q_swing = 0.0;
    for (std::size_t k = 0; k < iq["I"].size(); ++k) {
        EXPECT_NEAR(iq["I"][k] * iq["I"][k] + iq["Q"][k] * iq["Q"][k], 1.0, 1e-12) << "sample " << k;
        q_swing = std::fmax(q_swing, std::fabs(iq["Q"][k]));
    }
    EXPECT_GT(q_swing, 0.5);  // the phase really moves
    // On a carrier the node never leaves the unit circle's shadow: |v| <= sqrt(I^2 + Q^2).
    csv_columns tran = run.csv("tran.csv");
    for (double v : tran.at("v(c)")) EXPECT_LE(std::fabs(v), 1.0 + 1e-12);
}

// The seeded source draws rand() modulo M from a linear congruential generator: for M = 2 the
// symbol is one state bit, which repeats every 2^17 draws (2^(16+k) for M = 2^k).
TEST(IqSourcesEndToEnd, SeededSymbolsRepeatWithTheGeneratorsPeriod) {
    struct {
        int m;
        double period;
    } cases[] = {{2, 131072}, {4, 262144}};
    for (const auto& c : cases) {
        double bits_per_symbol = std::log2(c.m);
        double stop = (c.period + 20) * bits_per_symbol / 1e6;  // a few symbols past one period at 1 Mbit/s
        host_run run = run_korvi_host("generator_period_" + std::to_string(c.m),
                                      "period\nXq q 0 psk_iq_source M=" + std::to_string(c.m) +
                                          " Fb=1meg seed=5 upChoice=0 upfactor=1 filtChoice=1 nTaps=1 fc=0\n"
                                          "Rq q 0 50\n.tran " +
                                          std::to_string(stop / 10) + " " + std::to_string(stop) + "\n",
                                      {"--quiet"});
        ASSERT_EQ(run.status, 0) << run.output;
        csv_columns iq = run.csv("Xq_iq.csv");
        std::size_t period = static_cast<std::size_t>(c.period);
        ASSERT_GT(iq["I"].size(), period + 16);
        bool repeats = true, repeats_at_half = true;
        for (std::size_t k = 0; k < 16; ++k) {
            repeats = repeats && iq["I"][k] == iq["I"][period + k] && iq["Q"][k] == iq["Q"][period + k];
            repeats_at_half =
                repeats_at_half && iq["I"][k] == iq["I"][period / 2 + k] && iq["Q"][k] == iq["Q"][period / 2 + k];
        }
        EXPECT_TRUE(repeats) << "M = " << c.m;
        EXPECT_FALSE(repeats_at_half) << "M = " << c.m;
    }
}

}  // namespace
}  // namespace korvi_host_test

namespace korvi_host_test {
namespace {

// AddressSanitizer and ThreadSanitizer reserve terabytes of shadow memory, which a data limit forbids.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool shadow_memory = true;
#elif defined(__has_feature)
constexpr bool shadow_memory = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool shadow_memory = false;
#endif

// 12.5 million samples (300 MB in the library) fit a 512 MiB data limit on the library's side;
// korvi-host's copies beside them do not, and the run stops at the instance with both sizes.
TEST(IqSourcesEndToEnd, TheHostsCopiesCountIntoTheMemoryBound) {
    if (shadow_memory) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a data limit";
#ifndef __OPTIMIZE__
    // An unoptimised build holds temporaries the library's bound does not count, so its own commit
    // already fails under this limit (as a refusal, not a crash) before the host's copies are made.
    GTEST_SKIP() << "the bound is sized for an optimised build";
#endif
    std::filesystem::path folder = test_folder("host_copies");
    std::ofstream(folder / "big.cir") << "big\nX1 a 0 psk_iq_source M=2 Fb=15.625e6 upfactor=8 fc=0\nR1 a 0 50\n"
                                         ".tran 1m 0.1\n";
    host_run run = run_korvi_host_from(folder, "big.cir", {}, "-d 524288");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("big.cir:2: error: X1: the host's copy of its waveform (95.4 MiB for "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("more than the 512.0 MiB this process can have"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace korvi_host_test
