// CPM against the textbook: a constant envelope and, with the full-response rectangular pulse, a
// phase that turns by h π a in every symbol, whatever the bit source and the upsampling.
#include <gtest/gtest.h>

#include "iq_models/model_harness.hpp"
#include "theory/signal_measures.hpp"

namespace korvi_theory {
namespace {

using korvi_test::model_under_test;
using korvi_test::setting;
using korvi_test::settings;
using cpm = korvi::cpm_iq_source;

// Anderson, Aulin and Sundberg, Digital Phase Modulation (1986), §2.1; Proakis and Salehi, §3.3-2:
// φ(t) = 2π h Σ a_k q(t − kT) with q(LT) = 1/2, so a full-response (1REC) pulse turns the phase by
// exactly h π a_k during symbol k, and the envelope is 1. With held samples the pulse spans two
// symbols (the hold and the rectangle), and a symbol that repeats its predecessor turns the phase by
// h π a as well. The symbol index i gives a = 2i − M + 1.
TEST(cpm_theory, rectangular_pulse_turns_the_phase_by_h_pi_a_per_symbol_with_a_unit_envelope) {
    constexpr double h = 0.25, upfactor = 16;
    for (const double alphabet : {2.0, 4.0, 8.0, 16.0}) {
        const int k = static_cast<int>(std::log2(alphabet));
        const double bit_rate = k;  // T = 1
        const auto m = static_cast<uint32_t>(alphabet);
        for (const bool random : {false, true}) {
            // Pairs of equal symbols in the bit list, so the held pulse meets repeats.
            std::vector<uint32_t> indices = korvi_test::crt_indices(21, 64, m);
            if (!random)
                for (std::size_t s = 0; s < indices.size(); ++s) indices[s] = (s / 2 * 5 + 3) % m;
            std::string bits = "#";
            for (const uint32_t index : indices)
                for (int b = k - 1; b >= 0; --b) bits.push_back((index >> b) & 1u ? '1' : '0');
            for (const double up_choice : {0.0, 1.0}) {
                SCOPED_TRACE(testing::Message() << "M " << alphabet << (random ? " seed" : " bit list")
                                                << (up_choice == 0 ? " hold" : " zero-stuffing"));
                model_under_test<cpm> model;
                model.host.stop_time = 63.5;  // 64 symbols
                settings given{{"M", alphabet},          {"Fb", bit_rate},    {"upfactor", upfactor},
                               {"upChoice", up_choice},  {"filtChoice", 4.0}, {"nTaps", upfactor},
                               {"freq_deviation", h / 2}};  // h = 2 × deviation × T
                given.push_back(random ? setting{"seed", 21.0} : setting{"bitlist", bits});
                ASSERT_NE(model.commit(given), KORVI_NONE);
                const std::vector<double>& i = model.table("I_t");
                const std::vector<double>& q = model.table("Q_t");
                ASSERT_EQ(i.size(), 64 * upfactor);
                for (std::size_t n = 0; n < i.size(); ++n) ASSERT_NEAR(i[n] * i[n] + q[n] * q[n], 1.0, 1e-15) << n;
                const std::vector<double> phase = unwrapped_phase(i, q);
                int checked = 0;
                for (std::size_t s = 1; s + 1 < indices.size(); ++s) {
                    if (up_choice == 0 && indices[s] != indices[s - 1]) continue;
                    const double turned = phase[(s + 1) * 16] - phase[s * 16];
                    const double a = 2.0 * indices[s] - alphabet + 1;
                    EXPECT_NEAR(turned, h * std::numbers::pi * a, 1e-6) << "symbol " << s;
                    ++checked;
                }
                EXPECT_GE(checked, 2);
            }
        }
    }
}

}  // namespace
}  // namespace korvi_theory
