// One commit of each I/Q source through the built library, loaded as a host loads it: the tables the
// host receives are, to the last bit, what the signal-processing functions make of the same
// parameters.
#include <gtest/gtest.h>

#include <memory>

#include "iq/assembly/cpm_assembly.hpp"
#include "iq/assembly/linear_assembly.hpp"
#include "iq/bit_exact.hpp"
#include "iq/bits/random_symbols.hpp"
#include "iq/bits/symbol_count.hpp"
#include "iq/pulses/cosine_pulse.hpp"
#include "iq/pulses/raised_cosine.hpp"
#include "iq/pulses/tap_normalization.hpp"
#include "iq/symbols/cpm_mapping.hpp"
#include "iq/symbols/psk_mapping.hpp"
#include "iq/symbols/qam_mapping.hpp"
#include "support/library_batch.hpp"

namespace korvi_test {
namespace {

namespace iq = korvi::iq;

// Runs a model from the built library against a fake host and compares the tables that arrive with
// a waveform the test assembles itself. A test calls commit, rebuilds the same waveform from the
// iq functions, then passes both to expect_tables. The instance commit returns lives in the
// current batch's host, so it must not be used after the next commit.
class IqSourceCommit : public testing::Test {
protected:
    // Commits one instance of the model and answers what the host source received.
    const host_instance& commit(const char* model_name, const settings& parameters, double stop_time,
                                int host_threads = 1) {
        // Assigning the new batch alone would construct it before the old one is destroyed, so two
        // would exist for a moment.
        source_.reset();  // one fake host at a time
        source_ = std::make_unique<library_batch>(model_name);
        // Stop time and thread count are set and the host installed before add_instance, so the
        // commit runs with them in place.
        source_->host.stop_time = stop_time;
        source_->host.num_threads = host_threads;
        source_->host.install(source_->handle, library_hooks().set_host_callback);
        const uint32_t card = source_->batch.add_model();
        // Failures throw because the function returns a reference, and GoogleTest's ASSERT macros
        // work only in functions returning void; the exception still fails the test.
        if (source_->batch.add_instance(card, parameters) == KORVI_NONE)
            throw std::runtime_error("the instance was rejected");
        if (source_->host.instances.size() != 1) throw std::runtime_error("expected one host instance");
        return *source_->host.instances.front();
    }

    static void expect_tables(const host_instance& source, const iq::iq_waveform& expected) {
        // Two empty tables would compare equal and prove nothing, so an empty expectation stops
        // the check here.
        ASSERT_GT(expected.i_samples.size(), 0u);
        EXPECT_TRUE(iq::bit_identical(source.find("I_t")->vector, expected.i_samples));
        EXPECT_TRUE(iq::bit_identical(source.find("Q_t")->vector, expected.q_samples));
        EXPECT_TRUE(iq::bit_identical(source.find("times")->vector, expected.times));
    }

    static iq::symbol_count counted(double alphabet_size, double bit_rate, double stop_time, double upfactor) {
        const iq::symbol_count count = iq::count_symbols(alphabet_size, bit_rate, stop_time, upfactor);
        // A count that carries an error ends the test with the error's text, before its numbers
        // are used to build an expectation.
        if (count.error) throw std::runtime_error(count.error->template_text);
        return count;
    }

private:
    // Owns the host and batch of the latest commit; empty until the first commit of each test, as
    // GoogleTest builds a new fixture per test.
    std::unique_ptr<library_batch> source_;
};

// k = 3 bits per symbol, most significant first.
std::vector<uint32_t> indices_of(const std::string& bits) {
    std::vector<uint32_t> indices;
    // Writing the bound as s + 3 keeps it from wrapping for strings shorter than three, and
    // leftover bits are dropped. The group 110 becomes 1 << 2 | 1 << 1 | 0 = 6.
    for (size_t s = 0; s + 3 <= bits.size(); s += 3)
        indices.push_back(static_cast<uint32_t>((bits[s] - '0') << 2 | (bits[s + 1] - '0') << 1 | (bits[s + 2] - '0')));
    return indices;
}

TEST_F(IqSourceCommit, PskFromABitListWithRootRaisedCosineAndQuadratureDelay) {
    const std::string bits = "000001010011100101110111110001";
    // The symbol rate is 3e6 / 3 = 1e6, so the stop time lies 9.5 symbols in. Ending mid-symbol
    // keeps rounding in the division from changing the count, which comes out as ten, matching the
    // thirty bits.
    const double bit_rate = 3e6, upfactor = 8, stop_time = 9.5 * 3 / bit_rate;  // ten symbols
    // Each setting has its counterpart in the expectation below: upChoice 0 is holding, filtChoice
    // 2 the root raised cosine, and symFrac 0.5 the last argument of the assembly. The name is in
    // upper case here and in lower case in the last test, so both spellings must find the model.
    const host_instance& source = commit("PSK_IQ_SOURCE",
                                         {{"M", 8.0},
                                          {"Fb", bit_rate},
                                          {"bitlist", "#" + bits},
                                          {"offset_phase", 0.3},
                                          {"upChoice", 0.0},
                                          {"upfactor", upfactor},
                                          {"symFrac", 0.5},
                                          {"filtChoice", 2.0},
                                          {"nTaps", 21.0},
                                          {"rollOff", 0.5}},
                                         stop_time);

    const iq::symbol_count count = counted(8, bit_rate, stop_time, upfactor);
    ASSERT_EQ(count.symbol_count, 10);
    const iq::waveform_timing timing = iq::make_waveform_timing(bit_rate, count.bits_per_symbol, upfactor);
    std::vector<double> taps;
    // The design functions return a value that tests true on failure, so the test stops before
    // using taps that were not designed.
    ASSERT_FALSE(iq::design_root_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, 21, 0.5));
    const iq::iq_waveform expected = iq::assemble_linear_waveform(iq::map_psk_symbols(indices_of(bits), 8, 0.3), taps,
                                                                  timing, iq::upsampling_method::hold, 0.5);
    // Ten symbols of 8 samples make 80, and the quadrature delay of 0.5 × 8 = 4 samples lengthens
    // both tables to 84.
    EXPECT_EQ(expected.i_samples.size(), 84u);
    expect_tables(source, expected);
}

TEST_F(IqSourceCommit, QamFromASeedWithTheNormalisedCosinePulse) {
    const double bit_rate = 4e6, upfactor = 10, stop_time = 49.5 * 4 / bit_rate;  // fifty symbols
    // upChoice and symFrac are not given, so the model's defaults have to match the zero stuffing
    // and zero delay assembled below.
    const host_instance& source = commit("qam_iq_source",
                                         {{"M", 16.0},
                                          {"Fb", bit_rate},
                                          {"d", 1.5},
                                          {"seed", 7.0},
                                          {"upfactor", upfactor},
                                          {"filtChoice", 3.0},
                                          {"nTaps", 41.0}},
                                         stop_time);

    const iq::symbol_count count = counted(16, bit_rate, stop_time, upfactor);
    const iq::waveform_timing timing = iq::make_waveform_timing(bit_rate, count.bits_per_symbol, upfactor);
    std::vector<double> taps;
    ASSERT_FALSE(iq::design_cosine_pulse(taps, timing.symbol_rate, timing.sample_rate, 41));
    // Scaling follows the design because it works on the finished taps; the shape passed must be
    // the one they were designed with.
    ASSERT_FALSE(iq::normalize_abs_sum(taps, iq::pulse_shape::cosine));
    double seed = 7;
    const auto indices = iq::draw_symbols(seed, 16, count.symbol_count);
    const iq::iq_waveform expected =
        iq::assemble_linear_waveform(iq::map_qam_symbols(indices, 16, count.bits_per_symbol, 1.5), taps, timing,
                                     iq::upsampling_method::zero_stuffing, 0.0);
    // Fifty symbols at 10 samples each, with no delay to add any.
    EXPECT_EQ(expected.i_samples.size(), 500u);
    expect_tables(source, expected);
}

// Random symbols: the raised-cosine frequency pulse scaled by normalize_peak_length, h = 2 × dev × T.
TEST_F(IqSourceCommit, CpmFromASeedWithTheScaledRaisedCosinePulse) {
    const double bit_rate = 3e6, upfactor = 10, deviation = 250e3, stop_time = 39.5 * 3 / bit_rate;
    const host_instance& source = commit("cpm_iq_source",
                                         {{"M", 8.0},
                                          {"Fb", bit_rate},
                                          {"seed", 3.0},
                                          {"upfactor", upfactor},
                                          {"filtChoice", 1.0},
                                          {"nTaps", 41.0},
                                          {"freq_deviation", deviation}},
                                         stop_time);

    const iq::symbol_count count = counted(8, bit_rate, stop_time, upfactor);
    const iq::waveform_timing timing = iq::make_waveform_timing(bit_rate, count.bits_per_symbol, upfactor);
    std::vector<double> taps;
    // No roll-off is among the settings, so 0.35 has to agree with the model's default.
    ASSERT_FALSE(iq::design_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, 41, 0.35));
    ASSERT_FALSE(iq::normalize_peak_length(taps, upfactor, 1 / timing.symbol_rate, iq::pulse_shape::raised_cosine));
    double seed = 3;
    const auto amplitudes = iq::map_cpm_symbols(iq::draw_symbols(seed, 8, count.symbol_count), 8);
    // bits_per_symbol / bit_rate is the symbol time, here 3 / 3e6 = 1e-6 s, so h = 2 × 250e3 ×
    // 1e-6 = 0.5.
    const double h = 2 * deviation * count.bits_per_symbol / bit_rate;
    const iq::iq_waveform expected =
        iq::assemble_cpm_waveform(amplitudes, taps, timing, iq::upsampling_method::zero_stuffing, h);
    EXPECT_EQ(expected.i_samples.size(), 400u);
    expect_tables(source, expected);
}

// A waveform large enough to be shared out over the host's threads: 4 threads hand the tables of 1,
// through each filter form (polyphase, direct after holding, FFT).
TEST_F(IqSourceCommit, FourHostThreadsHandTheTablesOfOne) {
    const double stop_time = 30000 * 2 / 1228800.0;  // 30000 symbols of 2 bits, 300000 samples
    // Rows stand in the order of the filter forms named above; the third differs from the second
    // only in its 1100 taps. upChoice must stay first and numeric, because the trace message reads
    // the first setting with std::get<double>, which throws for another type.
    const settings set_ups[] = {{{"upChoice", 1.0}, {"seed", 7.0}},
                                {{"upChoice", 0.0}, {"seed", 7.0}},
                                {{"upChoice", 0.0}, {"seed", 7.0}, {"nTaps", 1100.0}}};
    for (const char* model : {"psk_iq_source", "qam_iq_source", "cpm_iq_source"}) {
        for (const settings& parameters : set_ups) {
            SCOPED_TRACE(testing::Message() << model << ", " << parameters.size() << " settings, upChoice "
                                            << std::get<double>(parameters.front().value));
            const host_instance& one = commit(model, parameters, stop_time, 1);
            // The single-thread tables are copied out because the four-thread commit below
            // destroys the batch that one refers into.
            iq::iq_waveform expected;
            expected.i_samples.assign(one.find("I_t")->vector.begin(), one.find("I_t")->vector.end());
            expected.q_samples.assign(one.find("Q_t")->vector.begin(), one.find("Q_t")->vector.end());
            expected.times.assign(one.find("times")->vector.begin(), one.find("times")->vector.end());
            // Guards the size the test depends on: a shorter waveform might not be shared out, and
            // the comparison would then say nothing about threads. It is a lower bound, since the
            // stop time falls on a symbol boundary here rather than mid-symbol.
            ASSERT_GE(expected.times.size(), 300000u);
            expect_tables(commit(model, parameters, stop_time, 4), expected);
        }
    }
}

}  // namespace
}  // namespace korvi_test
