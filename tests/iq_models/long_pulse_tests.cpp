// The longest pulses a source takes, over about a million samples: the set-up finishes in seconds
// and its samples are the direct form's sums within the FFT form's rounding.
#include <cmath>

#include "iq/assembly/quadrature_delay.hpp"
#include "iq/assembly/waveform_timing.hpp"
#include "iq/filters/upsampling.hpp"
#include "iq/pulses/pulse_shape.hpp"
#include "iq/pulses/raised_cosine.hpp"
#include "iq/symbols/psk_mapping.hpp"
#include "iq_models/model_harness.hpp"

namespace korvi_test {
namespace {

namespace iq = korvi::iq;

// Σ_j taps[j] × input[n − j] × gain, written out in extended precision: summed in doubles, a million
// terms carry a rounding error of 1e-13 of the largest sum, far more than the FFT form's.
double direct_sum(const std::vector<double>& input, const std::vector<double>& taps, std::size_t n, double gain) {
    long double sum = 0.0L;
    for (std::size_t j = 0; j < taps.size() && j <= n; ++j) sum += static_cast<long double>(taps[j]) * input[n - j];
    return static_cast<double>(sum * gain);
}

TEST(psk_waveform, longest_pulse_over_a_million_samples_equals_the_direct_form) {
    const double symbol_period = 2.0 / 1228800.0;
    const double stop_time = 100000.0 * symbol_period;  // 100001 symbols, 1000010 samples and a delay of 5
    const iq::waveform_timing timing = iq::make_waveform_timing(1228800.0, 2, 10.0);
    std::vector<double> taps;
    ASSERT_FALSE(iq::design_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, iq::max_tap_count, 0.35));
    double taps_sum = 0.0;
    for (double t : taps) taps_sum += std::fabs(t);
    const iq::iq_symbols symbols = iq::map_psk_symbols(crt_indices(3, 100001, 4), 4, 0.0);

    for (const double choice : {0.0, 1.0}) {
        SCOPED_TRACE(testing::Message() << "upChoice " << choice);
        model_under_test<korvi::psk_iq_source> model;
        model.host.stop_time = stop_time;
        const settings given{
            {"seed", 3.0}, {"nTaps", double{iq::max_tap_count}}, {"upChoice", choice}, {"symFrac", 0.5}};
        ASSERT_NE(model.commit(given), KORVI_NONE);
        const std::vector<double>& i = model.table("I_t");
        const std::vector<double>& q = model.table("Q_t");
        ASSERT_EQ(i.size(), 1000015u);

        const bool held = choice == 0.0;
        std::vector<double> i_up, q_up, i_in, q_in;
        (held ? iq::upsample_hold : iq::upsample_zero_stuff)(i_up, symbols.i, 10, 1000010);
        (held ? iq::upsample_hold : iq::upsample_zero_stuff)(q_up, symbols.q, 10, 1000010);
        iq::delay_quadrature(i_in, q_in, i_up, q_up, 5);
        const double gain = held ? 1.0 : 10.0;
        // The symbols are unit points: 1e-14 of the largest sum any sample can reach (measured 6e-16).
        const double allowed = 1e-14 * taps_sum * gain;
        // The start, the middle, where every tap meets a sample, and the end with Q's delay.
        for (const std::size_t first : {std::size_t{0}, std::size_t{600000}, std::size_t{1000015 - 40}}) {
            for (std::size_t n = first; n < first + 40; ++n) {
                ASSERT_NEAR(i[n], direct_sum(i_in, taps, n, gain), allowed) << n;
                ASSERT_NEAR(q[n], direct_sum(q_in, taps, n, gain), allowed) << n;
            }
        }
    }
}

}  // namespace
}  // namespace korvi_test
