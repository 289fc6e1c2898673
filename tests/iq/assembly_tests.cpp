/*
 * Checks that I/Q waveforms come out of the assembly with exactly the expected bits. Two plain
 * reference pipelines, one linear and one for CPM, form each intermediate sequence in full, and
 * the assembled waveforms must match them. The one-thread result then serves as the reference for
 * larger teams and for symbols that are mapped or drawn block by block. Short waveforms worked out
 * by hand cover padding, gain, phase steps and odd upsampling factors. The last test covers the
 * scheduling that lets tasks wait for the calling thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "bit_exact.hpp"
#include "iq/assembly/cpm_assembly.hpp"
#include "iq/assembly/linear_assembly.hpp"
#include "iq/assembly/phase_accumulation.hpp"
#include "iq/assembly/quadrature_delay.hpp"
#include "iq/assembly/side_by_side.hpp"
#include "iq/bits/random_symbols.hpp"
#include "iq/filters/fir_filter.hpp"
#include "iq/pulses/raised_cosine.hpp"
#include "iq/symbols/psk_mapping.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {
namespace {

// Hold repeats a symbol and zero stuffing follows it with zeros: with a period of 4, {1, -1}
// becomes 1 1 1 1 -1 -1 -1 -1 or 1 0 0 0 -1 0 0 0. The length is a multiple of the whole period,
// so the reference pipelines fit only whole upsampling factors.
std::vector<double> upsampled(const std::vector<double>& symbols, std::int32_t period, upsampling_method method) {
    const std::size_t count = symbols.size() * static_cast<std::size_t>(period);
    std::vector<double> out;
    if (method == upsampling_method::hold) {
        upsample_hold(out, symbols, period, count);
    } else {
        upsample_zero_stuff(out, symbols, period, count);
    }
    return out;
}

// The linear pipeline one step at a time, with every intermediate sequence formed.
iq_waveform linear_step_by_step(const iq_symbols& symbols, const std::vector<double>& taps,
                                const waveform_timing& timing, upsampling_method method, double symbol_fraction) {
    std::vector<double> i_delayed, q_delayed;
    delay_quadrature(i_delayed, q_delayed, upsampled(symbols.i, timing.upsampling_period, method),
                     upsampled(symbols.q, timing.upsampling_period, method),
                     quadrature_delay(timing.upfactor, symbol_fraction));
    iq_waveform waveform;
    waveform.sample_period = timing.sample_period;
    std::vector<double> i_filtered, q_filtered;
    fir_filter(i_filtered, i_delayed, taps);
    fir_filter(q_filtered, q_delayed, taps);
    waveform.i_samples.assign(i_filtered.begin(), i_filtered.end());
    waveform.q_samples.assign(q_filtered.begin(), q_filtered.end());
    // A stuffed symbol fills one sample in each period, so its level is made up by the period as
    // gain. It is applied after the filter on purpose: scaling the taps or symbols first could
    // round differently and break the bitwise comparison.
    const double gain = method == upsampling_method::zero_stuffing ? timing.upsampling_period : 1;
    for (double& s : waveform.i_samples) s *= gain;
    for (double& s : waveform.q_samples) s *= gain;
    // Comes last because the grid is built from the waveform alone and so needs its sample period
    // and samples in place.
    build_time_grid(waveform);
    return waveform;
}

iq_waveform cpm_step_by_step(const std::vector<double>& amplitudes, const std::vector<double>& taps,
                             const waveform_timing& timing, upsampling_method method, double h) {
    std::vector<double> frequency;
    fir_filter(frequency, upsampled(amplitudes, timing.upsampling_period, method), taps);
    // A held symbol enters the filter once per sample of its period and a stuffed one only once,
    // so hold divides by the period to give both the same phase change per symbol. The truncated
    // constant matters, as a full-precision 2 pi would change the bits.
    const double scale =
        method == upsampling_method::hold ? truncated_two_pi * h / timing.upsampling_period : truncated_two_pi * h;
    for (double& y : frequency) y *= scale;
    // Works in place: from here on the vector named frequency holds phases. A sample's phase sums
    // the frequencies before it, so the first phase is 0.
    accumulate_phase(frequency, timing.sample_rate);
    iq_waveform waveform;
    waveform.sample_period = timing.sample_period;
    for (const double phase : frequency) {
        waveform.i_samples.push_back(portable_sincos(phase).cos);
        waveform.q_samples.push_back(portable_sincos(phase).sin);
    }
    build_time_grid(waveform);
    return waveform;
}

void expect_identical(const iq_waveform& actual, const iq_waveform& expected) {
    EXPECT_EQ(actual.sample_period, expected.sample_period);
    // EXPECT_EQ on the vectors would accept -0.0 for 0.0, which is too lenient for a promise about
    // bits.
    EXPECT_TRUE(bit_identical(actual.i_samples, expected.i_samples));
    EXPECT_TRUE(bit_identical(actual.q_samples, expected.q_samples));
    EXPECT_TRUE(bit_identical(actual.times, expected.times));
}

std::vector<std::uint32_t> random_indices(std::size_t count, std::uint32_t alphabet) {
    // The standard fixes the output of mt19937 for a given seed, whereas uniform_int_distribution
    // may differ between libraries; the plain remainder keeps the indices the same everywhere. The
    // alphabet must not be 0.
    std::mt19937 engine(11);
    std::vector<std::uint32_t> indices(count);
    for (auto& m : indices) m = engine() % alphabet;
    return indices;
}

class default_rates : public testing::Test {
protected:
    void SetUp() override {
        // The design call returns something that tests false on success. A fatal failure in SetUp
        // keeps the test body from running with unusable taps.
        ASSERT_FALSE(design_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, 31, 0.35));
    }

    // 1228800 bit/s at 2 bits a symbol is 614400 symbols a second, and 10 samples each make
    // 6144000 samples a second. As a member initializer it is ready before SetUp uses it.
    waveform_timing timing = make_waveform_timing(1228800, 2, 10);
    std::vector<double> taps;
};

// Large enough for the threads the caller allows to share the work; the bits may not depend on them,
// through each filter form (polyphase, direct after holding, FFT), with a sample count that is no
// multiple of any block.
TEST_F(default_rates, large_waveforms_come_out_the_same_on_any_number_of_threads) {
    double seed = 4;
    // At 10 samples a symbol, the extra 1000 symbols carry the waveform about 10000 samples past
    // side_by_side_samples.
    const std::vector<std::uint32_t> indices =
        draw_symbols(seed, 4, static_cast<std::int32_t>(side_by_side_samples / 10 + 1000));
    const iq_symbols symbols = map_psk_symbols(indices, 4, 0.1);
    // The same points mapped a block at a time where the assembly reaches them, from the indices or
    // drawn there.
    const psk_points points(4, 0.1, indices.size());
    // The lambda holds points by reference, so points has to outlive the assemblies that call it.
    const linear_symbols::point_mapping map = [&points](std::span<const std::uint32_t> block, std::span<double> i,
                                                        std::span<double> q) { points.map(block, i, q); };
    const linear_symbols mapped(indices, map);
    // Has to yield the very symbols in indices, hence the same seed variable and alphabet size;
    // the comparisons with drawn symbols rest on that.
    const symbol_draw draw(seed, 4);
    const linear_symbols drawn(draw, indices.size(), map);
    std::vector<double> amplitudes;
    // Maps 0, 1, 2, 3 to -3, -1, 1, 3. The floating-point 2.0 matters: in unsigned arithmetic 2 *
    // 0 - 3 would wrap around to a huge number.
    for (const std::uint32_t m : indices) amplitudes.push_back(2.0 * m - 3.0);
    // CPM's amplitudes mapped a block at a time, from the indices or drawn there.
    const cpm_amplitudes mapped_amplitudes(indices, 4);
    const cpm_amplitudes drawn_amplitudes(draw, indices.size(), 4);
    std::vector<double> long_taps;
    // 1100 taps span 110 symbols, against about three for the fixture's 31 taps.
    ASSERT_FALSE(design_raised_cosine(long_taps, timing.symbol_rate, timing.sample_rate, 1100, 0.35));
    const struct {
        upsampling_method method;
        const std::vector<double>& taps;
    } cases[] = {{upsampling_method::zero_stuffing, taps},
                 {upsampling_method::hold, taps},
                 {upsampling_method::hold, long_taps}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.method == upsampling_method::hold ? "hold, " : "stuffed, ")
                                        << c.taps.size() << " taps");
        const iq_waveform linear = assemble_linear_waveform(symbols, c.taps, timing, c.method, 0.35, 1);
        // Below this size the comparisons between thread counts could pass without any work having
        // been shared, so a short waveform stops the test.
        ASSERT_GE(linear.i_samples.size(), side_by_side_samples);
        const iq_waveform cpm = assemble_cpm_waveform(amplitudes, c.taps, timing, c.method, 0.5, 1);
        // The other symbol sources are first compared on one thread, so a failure here points to
        // the mapping or drawing and not to the sharing of work.
        expect_identical(assemble_linear_waveform(mapped, c.taps, timing, c.method, 0.35, 1), linear);
        expect_identical(assemble_linear_waveform(drawn, c.taps, timing, c.method, 0.35, 1), linear);
        expect_identical(assemble_cpm_waveform(mapped_amplitudes, c.taps, timing, c.method, 0.5, 1), cpm);
        expect_identical(assemble_cpm_waveform(drawn_amplitudes, c.taps, timing, c.method, 0.5, 1), cpm);
        // Three threads are included because they can't split the work into halves as the other
        // team sizes can.
        for (const int threads : {2, 3, 4, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            expect_identical(assemble_linear_waveform(symbols, c.taps, timing, c.method, 0.35, threads), linear);
            expect_identical(assemble_linear_waveform(mapped, c.taps, timing, c.method, 0.35, threads), linear);
            expect_identical(assemble_linear_waveform(drawn, c.taps, timing, c.method, 0.35, threads), linear);
            expect_identical(assemble_cpm_waveform(amplitudes, c.taps, timing, c.method, 0.5, threads), cpm);
            expect_identical(assemble_cpm_waveform(mapped_amplitudes, c.taps, timing, c.method, 0.5, threads), cpm);
            expect_identical(assemble_cpm_waveform(drawn_amplitudes, c.taps, timing, c.method, 0.5, threads), cpm);
        }
    }
}

TEST_F(default_rates, timing_of_the_default_source) {
    EXPECT_EQ(timing.upsampling_period, 10);
    EXPECT_EQ(timing.symbol_rate, 614400.0);
    EXPECT_EQ(timing.sample_period, 1.0 / (1228800.0 * 10 / 2));
}

TEST_F(default_rates, linear_assembly_equals_the_step_by_step_pipeline) {
    const iq_symbols symbols = map_psk_symbols(random_indices(57, 4), 4, 0.1);
    for (const upsampling_method method : {upsampling_method::hold, upsampling_method::zero_stuffing}) {
        for (const double symbol_fraction : {0.0, 0.35, 1.0}) {
            SCOPED_TRACE(testing::Message()
                         << "method " << static_cast<int>(method) << ", symFrac " << symbol_fraction);
            const iq_waveform waveform = assemble_linear_waveform(symbols, taps, timing, method, symbol_fraction);
            // 57 symbols of 10 samples make 570, plus the quadrature delay: a fraction of 1.0
            // delays Q by a whole symbol and gives 580.
            EXPECT_EQ(waveform.i_samples.size(), 570u + quadrature_delay(10, symbol_fraction));
            expect_identical(waveform, linear_step_by_step(symbols, taps, timing, method, symbol_fraction));
        }
    }
}

TEST_F(default_rates, cpm_assembly_equals_the_step_by_step_pipeline_on_the_unit_circle) {
    const std::vector<double> amplitudes{-3, 1, 3, -1, -1, 1, 3, 3, -3, 1, -1};
    for (const upsampling_method method : {upsampling_method::hold, upsampling_method::zero_stuffing}) {
        const iq_waveform waveform = assemble_cpm_waveform(amplitudes, taps, timing, method, 1.0);
        expect_identical(waveform, cpm_step_by_step(amplitudes, taps, timing, method, 1.0));
        ASSERT_EQ(waveform.i_samples.size(), 110u);
        // No frequency has been summed at the first sample, so its phase is exactly 0 and the
        // point exactly (1, 0).
        EXPECT_EQ(waveform.i_samples[0], 1.0);
        EXPECT_EQ(waveform.q_samples[0], 0.0);
        for (std::size_t n = 0; n < waveform.i_samples.size(); ++n) {
            const double i = waveform.i_samples[n], q = waveform.q_samples[n];
            // The rounded cosine and sine need not square to exactly 1, hence a tolerance here and
            // nowhere else in this test.
            EXPECT_NEAR(i * i + q * q, 1.0, 1e-15) << n;
        }
    }
}

TEST(linear_assembly, psk_quadrature_delay_lengthens_the_waveform) {
    // A single unit tap, so the samples are the upsampled, delayed symbols.
    const waveform_timing timing = make_waveform_timing(2, 1, 4);
    const iq_symbols symbols{{1, -1}, {2, -2}};
    const iq_waveform waveform =
        assemble_linear_waveform(symbols, std::vector<double>{1.0}, timing, upsampling_method::hold, 0.5);
    EXPECT_EQ(waveform.i_samples, (sample_vector{1, 1, 1, 1, -1, -1, -1, -1, 0, 0}));
    EXPECT_EQ(waveform.q_samples, (sample_vector{0, 0, 2, 2, 2, 2, -2, -2, -2, -2}));
    EXPECT_EQ(waveform.times.size(), 10u);

    const iq_waveform stuffed =
        assemble_linear_waveform(symbols, std::vector<double>{1.0}, timing, upsampling_method::zero_stuffing, 0.0);
    EXPECT_EQ(stuffed.i_samples, (sample_vector{4, 0, 0, 0, -4, 0, 0, 0})) << "gain Us";
}

TEST(linear_assembly, unvalidated_upfactor_stays_within_the_symbols) {
    // upfactor 2.5: Us = 2 but N_samp = trunc(3 × 2.5) = 7, one sample more than the symbols cover.
    const waveform_timing timing = make_waveform_timing(1, 1, 2.5);
    const iq_symbols symbols{{1, 2, 3}, {1, 2, 3}};
    const std::vector<double> unit{1.0};
    // The seventh sample lies past the third symbol and reads as 0 instead of reaching beyond the
    // vector.
    EXPECT_EQ(assemble_linear_waveform(symbols, unit, timing, upsampling_method::hold, 0.0).i_samples,
              (sample_vector{1, 1, 2, 2, 3, 3, 0}));
    // The delay is 2.0 * 2.5 = 5 samples, which makes 7 + 5 = 12. After five zeros, the symbols 1,
    // 2, 3 appear doubled by the gain of 2, at every second sample.
    EXPECT_EQ(assemble_linear_waveform(symbols, unit, timing, upsampling_method::zero_stuffing, 2.0).q_samples,
              (sample_vector{0, 0, 0, 0, 0, 2, 0, 4, 0, 6, 0, 0}));
    EXPECT_TRUE(assemble_linear_waveform({}, unit, timing, upsampling_method::zero_stuffing, 0.0).times.empty());
    EXPECT_EQ(assemble_cpm_waveform(std::vector<double>{1, 1}, {}, timing, upsampling_method::hold, 1.0).i_samples,
              sample_vector(5, 1.0))
        << "no taps: no frequency";
}

TEST(linear_assembly, qpsk_held_with_one_tap_keeps_the_truncated_angle) {
    const waveform_timing timing = make_waveform_timing(1228800, 2, 10);
    std::vector<double> taps;
    ASSERT_FALSE(design_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, 1, 0.35));
    const iq_symbols symbols = map_psk_symbols(std::vector<std::uint32_t>{0, 1}, 4, 0.0);
    const iq_waveform waveform = assemble_linear_waveform(symbols, taps, timing, upsampling_method::hold, 0.0);
    ASSERT_EQ(waveform.i_samples.size(), 20u);
    for (std::size_t n = 0; n < 10; ++n) {
        EXPECT_EQ(waveform.i_samples[n], std::sqrt(0.5));
        EXPECT_EQ(waveform.q_samples[n], 0.0);
        // 6.28318 / 4 falls about 1.3e-6 short of a quarter turn, so this cosine is about 1.3e-6
        // and not practically 0. Using the exact pi here would fail the comparison.
        EXPECT_EQ(waveform.i_samples[10 + n], std::sqrt(0.5) * portable_cos(6.28318 / 4));
        EXPECT_EQ(waveform.q_samples[10 + n], std::sqrt(0.5) * portable_sin(6.28318 / 4));
    }
}

TEST(cpm_assembly, phase_steps_once_per_stuffed_symbol) {
    const waveform_timing timing = make_waveform_timing(4, 2, 4);  // fs = 8
    const double g = 0.75, h = 0.5;
    const iq_waveform waveform = assemble_cpm_waveform(std::vector<double>{3, -1}, std::vector<double>{g}, timing,
                                                       upsampling_method::zero_stuffing, h);
    // The filtered value 0.75 * 3 is scaled by 2 pi h and divided by the 8 samples a second, about
    // 0.884 rad. The order of the factors is kept because the results are compared exactly.
    const double first_step = g * 3 * (truncated_two_pi * h) / 8;
    // A step shows one sample after its symbol: the symbol at sample 0 moves samples 1 to 4, and
    // the next one, at sample 4, shows from sample 5 on.
    for (std::size_t n = 1; n <= 4; ++n) EXPECT_EQ(waveform.i_samples[n], portable_sincos(first_step).cos) << n;
    EXPECT_EQ(waveform.q_samples[5], portable_sincos(first_step + g * -1 * (truncated_two_pi * h) / 8).sin);
}

TEST(cpm_assembly, zero_deviation_stays_at_phase_zero) {
    const waveform_timing timing = make_waveform_timing(1228800, 2, 10);
    std::vector<double> taps;
    ASSERT_FALSE(design_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, 31, 0.35));
    const iq_waveform waveform =
        assemble_cpm_waveform(std::vector<double>{3, -3, 1}, taps, timing, upsampling_method::hold, 0.0);
    // With h = 0 the scale wipes out the frequency, so the three symbols give 30 samples at phase
    // 0, whose cosine and sine are exactly 1 and 0.
    EXPECT_EQ(waveform.i_samples, sample_vector(30, 1.0));
    EXPECT_EQ(waveform.q_samples, sample_vector(30, 0.0));
}

// Tasks that wait for what the calling thread does before it takes any finish on any team size,
// a team of one included.
TEST(claim_order, tasks_may_wait_for_the_calling_threads_first_work) {
    for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<bool> ready{false};
        std::atomic<int> done{0};
        // Needs no atomic: the calling thread itself writes it and reads it after the run returns,
        // which the last check confirms.
        std::thread::id first_worker;
        run_in_claim_order(
            threads, 8,
            [&](std::ptrdiff_t) {
                while (!ready.load()) std::this_thread::yield();
                ++done;
            },
            [&] {
                first_worker = std::this_thread::get_id();
                ready = true;
            });
        // The run returns only once all eight tasks are done, so the count is already complete
        // here.
        EXPECT_EQ(done.load(), 8);
        EXPECT_EQ(first_worker, std::this_thread::get_id());
    }
}

}  // namespace
}  // namespace korvi::iq
