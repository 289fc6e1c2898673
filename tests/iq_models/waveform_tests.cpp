// The waveforms the host receives: constellation points and levels, the quadrature delay, the
// default timing and gain, the CPM envelope and modulation index, and the set-ups that cannot give a
// waveform and reject the instance instead.
#include <cmath>
#include <locale>

#include "iq/assembly/linear_assembly.hpp"
#include "iq/assembly/synthesis_memory.hpp"
#include "iq/bit_exact.hpp"
#include "iq/pulses/gaussian_pulse.hpp"
#include "iq/pulses/tap_normalization.hpp"
#include "iq/symbols/psk_mapping.hpp"
#include "iq_models/model_harness.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi_test {
namespace {

using psk = korvi::psk_iq_source;
using qam = korvi::qam_iq_source;
using cpm = korvi::cpm_iq_source;

// One unit tap and holding: every sample is its symbol's value. Fb = 1 makes a stop time of 2n − 1 s
// give n symbols of two bits.
const settings held{{"Fb", 1.0}, {"upChoice", 0.0}, {"nTaps", 1.0}};

// Takes base by value, so the shared constant held stays as it is; the entries of more come after
// those of base.
settings with(settings base, const settings& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

const double root_half = std::sqrt(0.5);

TEST(psk_waveform, qpsk_points_use_the_truncated_two_pi) {
    model_under_test<psk> model;
    // By the 2n − 1 rule, 3 s is two symbols, and at the default ten samples each the tables hold
    // 20 values.
    model.host.stop_time = 3;
    ASSERT_NE(model.commit(with(held, {{"bitlist", std::string("#0001")}})), KORVI_NONE);
    const std::vector<double>& i = model.table("I_t");
    const std::vector<double>& q = model.table("Q_t");
    ASSERT_EQ(i.size(), 20u);
    // Samples 0 to 9 hold symbol 00 at phase 0, and samples 10 to 19 hold symbol 01, a quarter
    // turn on.
    for (size_t n = 0; n < 10; ++n) {
        EXPECT_DOUBLE_EQ(i[n], root_half);
        EXPECT_EQ(q[n], 0.0);
        // Compared within a few units in the last place, because std::cos need not round exactly
        // as the library's own cosine does.
        EXPECT_DOUBLE_EQ(i[10 + n], root_half * std::cos(6.28318 / 4));
        EXPECT_DOUBLE_EQ(q[10 + n], root_half * std::sin(6.28318 / 4));
    }
    // 6.28318 / 4 is 1.570795, about 1.327e-6 short of π/2. The cosine is then about 1.327e-6, and
    // times root_half about 9.38e-7, just over the bound; a full-precision 2π would give
    // practically 0 and fail.
    EXPECT_GT(i[10], 9e-7);  // short of 2π, so not 0
}

TEST(qam_waveform, levels_follow_the_spacing_and_the_gray_coupled_halves) {
    struct row {
        double alphabet, spacing;
        std::string bitlist;
        // The (I, Q) pairs in the order the symbols are sent.
        std::vector<std::pair<double, double>> points;
    };
    for (const row& r : std::vector<row>{
             {4, 2, "#00011011", {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}},
             {16, 2, "#0000010001111011", {{-3, -3}, {-1, 3}, {-1, -3}, {1, 3}}},
             {16, 0.5, "#0100", {{-0.25, 0.75}}},
         }) {
        SCOPED_TRACE(r.bitlist);
        model_under_test<qam> model;
        // With upfactor 1 and holding there is one sample per symbol, so the tables are the list
        // of points itself.
        const settings given{{"M", r.alphabet}, {"d", r.spacing}, {"upfactor", 1.0}, {"bitlist", r.bitlist}};
        ASSERT_NE(model.commit(with(held, given)), KORVI_NONE);
        std::vector<std::pair<double, double>> points;
        for (size_t n = 0; n < model.table("I_t").size(); ++n)
            points.emplace_back(model.table("I_t")[n], model.table("Q_t")[n]);
        // Exact equality is sound here because all the expected levels are exact in binary.
        EXPECT_EQ(points, r.points);
    }
}

TEST(psk_waveform, symbol_fraction_delays_q_and_lengthens_both) {
    struct row {
        double upfactor, fraction;
        size_t delay;
    };
    // The delay is the fraction of a symbol in whole samples: 10 × 0.5 = 5, 10 × 0.3 = 3, 4 × 1.0
    // = 4, and 4 × 0.35 = 1.4 gives 1.
    for (const row& r : std::vector<row>{{10, 0.5, 5}, {10, 0.3, 3}, {4, 0.35, 1}, {4, 1.0, 4}}) {
        SCOPED_TRACE(r.fraction);
        model_under_test<psk> model;
        model.host.stop_time = 3;
        const settings given{{"upfactor", r.upfactor}, {"symFrac", r.fraction}, {"bitlist", std::string("#0101")}};
        ASSERT_NE(model.commit(with(held, given)), KORVI_NONE);
        const auto samples = static_cast<size_t>(2 * r.upfactor);
        const std::vector<double>& i = model.table("I_t");
        const std::vector<double>& q = model.table("Q_t");
        ASSERT_EQ(i.size(), samples + r.delay);
        ASSERT_EQ(q.size(), samples + r.delay);
        for (size_t n = 0; n < samples + r.delay; ++n) {
            // The library's portable cosine is used for the expected value, so the comparison can
            // be exact.
            EXPECT_EQ(i[n], n < samples ? root_half * korvi::portable_cos(6.28318 / 4) : 0.0) << n;
            EXPECT_EQ(q[n], n < r.delay ? 0.0 : root_half * korvi::portable_sin(6.28318 / 4)) << n;
        }
    }
}

// Defaults: ten samples per symbol at Ts = 1 / (Fb × 10 / 2); zero stuffing multiplies by 10.
template <class M>
void check_default_timing_and_gain(const std::string& bitlist, double first_i, double first_q) {
    // Two bits per symbol at the default bit rate of 1228800.
    const double symbol_period = 2.0 / 1228800.0;
    model_under_test<M> model;
    // A started symbol counts as a whole one, so 2.5 periods give three symbols and 30 samples.
    // Stopping in mid-symbol keeps the count clear of rounding at a symbol boundary.
    model.host.stop_time = 2.5 * symbol_period;
    ASSERT_NE(model.commit({{"seed", 1.0}}), KORVI_NONE);
    EXPECT_EQ(model.table("I_t").size(), 30u);
    EXPECT_DOUBLE_EQ(model.table("times")[1], 1.0 / (1228800.0 * 10.0 / 2.0));

    // A single tap spreads nothing into neighbouring samples, so the gain can be read straight
    // from the symbol's first sample.
    model_under_test<M> single_tap;
    ASSERT_NE(single_tap.commit({{"nTaps", 1.0}, {"bitlist", bitlist}}), KORVI_NONE);
    const std::vector<double>& i = single_tap.table("I_t");
    const std::vector<double>& q = single_tap.table("Q_t");
    ASSERT_EQ(i.size(), 10u);
    EXPECT_DOUBLE_EQ(i[0], 10 * first_i);
    EXPECT_DOUBLE_EQ(q[0], 10 * first_q);
    // The other nine samples are the stuffed zeros, and one tap leaves them zero.
    for (size_t n = 1; n < 10; ++n) EXPECT_TRUE(i[n] == 0.0 && q[n] == 0.0) << n;
}

TEST(psk_waveform, defaults_give_ten_samples_per_symbol_and_a_gain_of_ten) {
    check_default_timing_and_gain<psk>("#00", root_half, 0.0);
}

TEST(qam_waveform, defaults_give_ten_samples_per_symbol_and_a_gain_of_ten) {
    // At the default alphabet and spacing, bits 10 are the point (1, -1).
    check_default_timing_and_gain<qam>("#10", 1.0, -1.0);
}

// Random symbols with the Gaussian pulse and holding are filtered like every other combination.
TEST(psk_waveform, random_gaussian_held_symbols_are_filtered) {
    model_under_test<psk> model;
    // 39 s at 2 s per symbol is 19.5 periods, hence 20 symbols.
    model.host.stop_time = 39;
    const settings given{{"Fb", 1.0}, {"seed", 11.0}, {"filtChoice", 4.0}, {"upChoice", 0.0}, {"symFrac", 0.3}};
    ASSERT_NE(model.commit(given), KORVI_NONE);

    namespace iq = korvi::iq;
    // From here the expected waveform is rebuilt by calling the library's steps in turn: timing,
    // pulse design, normalisation, mapping, assembly. The normalisation has to come between design
    // and assembly, since it rescales the taps in place.
    const iq::waveform_timing timing = iq::make_waveform_timing(1.0, 2, 10.0);
    std::vector<double> taps;
    // BT 0.25 and 31 taps are not among the given settings, so they have to match the source's
    // defaults. A false result means that the design was not refused.
    ASSERT_FALSE(iq::design_gaussian_pulse(taps, timing.symbol_rate, timing.sample_rate, 0.25, 31));
    ASSERT_FALSE(iq::normalize_abs_sum(taps, iq::pulse_shape::gaussian));
    const iq::iq_symbols symbols = iq::map_psk_symbols(crt_indices(11, 20, 4), 4, 0.0);
    const iq::iq_waveform expected =
        iq::assemble_linear_waveform(symbols, taps, timing, iq::upsampling_method::hold, 0.3);
    // 20 symbols of 10 samples, plus the 3 samples by which symFrac 0.3 delays Q.
    ASSERT_EQ(expected.i_samples.size(), 203u);
    EXPECT_TRUE(iq::bit_identical(model.table("I_t"), expected.i_samples));
    EXPECT_TRUE(iq::bit_identical(model.table("Q_t"), expected.q_samples));
    // Had the filter been skipped, holding would put the first symbol's bare value here.
    EXPECT_NE(model.table("I_t")[0], symbols.i[0]);
}

TEST(cpm_waveform, every_pulse_keeps_a_unit_envelope_from_phase_zero) {
    for (const double choice : {1.0, 2.0, 3.0, 4.0, 5.0}) {
        SCOPED_TRACE(choice);
        model_under_test<cpm> model;
        // Half a period past the fiftieth symbol gives 51 symbols, or 510 samples.
        model.host.stop_time = 50.5 * 2.0 / 1228800.0;
        ASSERT_NE(model.commit({{"seed", 9.0}, {"filtChoice", choice}}), KORVI_NONE);
        const std::vector<double>& i = model.table("I_t");
        const std::vector<double>& q = model.table("Q_t");
        ASSERT_EQ(i.size(), 510u);
        // The phase starts at zero, and cos 0 = 1 and sin 0 = 0 are exact.
        EXPECT_EQ(i[0], 1.0);
        EXPECT_EQ(q[0], 0.0);
        double moved = 0;
        for (size_t n = 0; n < i.size(); ++n) {
            ASSERT_NEAR(i[n] * i[n] + q[n] * q[n], 1.0, 1e-12) << n;
            moved = std::max(moved, std::fabs(q[n]));
        }
        // A phase stuck at zero would pass every check above, so Q has to leave zero at some
        // point.
        EXPECT_GT(moved, 0.1);  // the phase does move
    }
}

TEST(cpm_waveform, no_deviation_keeps_the_phase_at_zero) {
    model_under_test<cpm> model;
    model.host.stop_time = 1e-5;
    // The deviation scales each phase step, so at 0 the phase stays zero whatever the bits, and
    // the samples can be compared exactly.
    ASSERT_NE(model.commit({{"freq_deviation", 0.0}, {"bitlist", std::string("#0110")}}), KORVI_NONE);
    for (const double sample : model.table("I_t")) ASSERT_EQ(sample, 1.0);
    for (const double sample : model.table("Q_t")) ASSERT_EQ(sample, 0.0);
}

// The phase after the first sample is 2π h × tap × a / fs. With the rectangular pulse (used as
// designed by both sources) of 11 taps at 10 samples per symbol, each tap is 1 / (2T).
TEST(cpm_waveform, modulation_index_is_twice_the_deviation_times_the_symbol_period_for_every_source) {
    struct row {
        double alphabet;
        bool random;
        double h;
    };
    // The deviation set below is bit_rate / M, so h = 2 × deviation × T. For M = 8 that is 2 × 3/8
    // × 1 = 0.75, and for M = 4 it is 2 × 2/4 × 1 = 1.
    for (const row& r : std::vector<row>{{8, false, 0.75}, {8, true, 0.75}, {4, false, 1.0}, {4, true, 1.0}}) {
        SCOPED_TRACE(testing::Message() << r.alphabet << (r.random ? " random" : " bit list"));
        const double k = std::log2(r.alphabet);
        const double bit_rate = k;  // T = 1
        // Symbol index n has amplitude 2n − M + 1. The bit list starts with index 0, which gives 1
        // − M, or -7 for M = 8. With M even the amplitude is odd and so never 0, which the
        // division below relies on.
        const double amplitude =
            r.random ? 2.0 * crt_indices(5, 1, static_cast<uint32_t>(r.alphabet))[0] - r.alphabet + 1 : 1 - r.alphabet;
        settings given{{"M", r.alphabet},   {"Fb", bit_rate}, {"freq_deviation", bit_rate / r.alphabet},
                       {"filtChoice", 4.0}, {"nTaps", 11.0},  {"upChoice", 1.0}};
        given.push_back(r.random ? setting{"seed", 5.0} : setting{"bitlist", std::string("#000")});
        model_under_test<cpm> model;
        ASSERT_NE(model.commit(given), KORVI_NONE);
        // atan2 only gives angles within plus or minus π. The largest step here is 2π × 0.75 × 0.5
        // × 7 / 10, about 1.65, so the phase has not wrapped by sample 1.
        const double phase = std::atan2(model.table("Q_t")[1], model.table("I_t")[1]);
        const double sample_rate = 10.0;
        // Solves the phase formula above for h by dividing out 2π, the tap of 0.5 and the
        // amplitude.
        EXPECT_NEAR(phase * sample_rate / (6.283185306 * 0.5 * amplitude), r.h, 1e-9);
    }
}

// The bits of the given symbol indices, k per symbol, most significant first, as a bit list.
std::string bit_list(const std::vector<uint32_t>& indices, int bits_per_symbol) {
    // Index 5 at three bits per symbol adds 101. The leading # marks the text as bits, as in the
    // other bit lists here.
    std::string text = "#";
    for (const uint32_t index : indices)
        for (int b = bits_per_symbol - 1; b >= 0; --b) text.push_back((index >> b) & 1u ? '1' : '0');
    return text;
}

// Given bits and drawn bits are the same symbols: the spectra pulses get the same scaling and h the
// same value, so the waveforms are identical, for M = 8 too.
TEST(cpm_waveform, a_bit_list_of_the_drawn_bits_gives_the_random_waveform) {
    for (const double alphabet : {4.0, 8.0}) {
        for (const double choice : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "M " << alphabet << " filtChoice " << choice);
            const settings common{{"M", alphabet}, {"filtChoice", choice}, {"nTaps", 41.0}, {"Fb", 3.0}};
            model_under_test<cpm> drawn;
            drawn.host.stop_time = 11;  // 12 symbols of 3 bits at Fb = 3 (M = 8); 17 of 2 bits (M = 4)
            ASSERT_NE(drawn.commit(with(common, {{"seed", 9.0}})), KORVI_NONE);
            const int k = alphabet == 8.0 ? 3 : 2;
            // Ten samples per symbol, so the drawn waveform itself tells how many indices to draw
            // again.
            const size_t symbols = drawn.table("I_t").size() / 10;
            model_under_test<cpm> given;
            given.host.stop_time = drawn.host.stop_time;
            // Exactly the bits the stop time needs: 12 × 3 = 36 for M = 8 and 17 × 2 = 34 for M =
            // 4. Both models share one stop time, so neither list is too short or too long.
            const std::string bits = bit_list(crt_indices(9, symbols, static_cast<uint32_t>(alphabet)), k);
            ASSERT_NE(given.commit(with(common, {{"bitlist", bits}})), KORVI_NONE);
            for (const char* table : {"I_t", "Q_t"})
                EXPECT_TRUE(korvi::iq::bit_identical(given.table(table), drawn.table(table))) << table;
        }
    }
}

// A number in a synthesis message reads the same whatever the host's C++ locale, and the template
// is the key, as for every other message.
TEST(iq_synthesis, messages_render_numbers_free_of_the_global_locale) {
    struct decimal_comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it, so there is no delete here. With this locale
    // an ordinary stream would write 2,5e+09.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new decimal_comma));
    model_under_test<psk> model;
    // At M = 2 and Fb = 1 a symbol is one bit and lasts 1 s, so 2.5e9 symbols are needed. That is
    // below 2^32 but above 2^31 − 1, so the count is limited as a signed one.
    model.host.stop_time = 2.5e9;
    const uint32_t answer = model.commit({{"M", 2.0}, {"Fb", 1.0}});
    // Put back before the first check, so that a failed assertion cannot leave the comma locale to
    // later tests.
    std::locale::global(previous);
    EXPECT_EQ(answer, KORVI_NONE);
    ASSERT_EQ(model.host.messages.size(), 1u);
    EXPECT_EQ(model.host.messages[0].text,
              "transient stop time 2.5e+09 s needs 2.5e+09 symbols, more than a 32-bit count holds");
    // The fake host answers a key request with the template itself, so the key text still has its
    // $ placeholders.
    EXPECT_EQ(model.host.messages[0].key_text, "transient stop time $1 s needs $2 $3, more than a 32-bit count holds");
}

// What a host receives from a set-up that cannot synthesise: messages, and no instance.
template <class M>
std::vector<std::string> rejection(const settings& given, double stop_time) {
    model_under_test<M> model;
    model.host.stop_time = stop_time;
    EXPECT_EQ(model.commit(given, "src1"), KORVI_NONE);
    // The refusal has to come before the host is asked to create, set or commit anything, as each
    // of those calls is logged.
    EXPECT_TRUE(model.host.source_calls.empty()) << "callback 3 was called";
    std::vector<std::string> received;
    // The severity goes in front of the text, so a row can tell a message of severity 3, after
    // which work goes on, from the one of severity 4 that ends it.
    for (const recorded_message& m : model.host.messages) received.push_back(std::to_string(m.severity) + " " + m.text);
    return received;
}

TEST(iq_synthesis, taps_and_counts_that_give_no_waveform_reject_the_instance) {
    using commit = std::vector<std::string> (*)(const settings&, double);
    struct row {
        // Points to the rejection instance for one source, so one table can mix all three.
        commit model;
        settings given;
        double stop_time;
        std::vector<std::string> messages;
    };
    const std::string cosine_11 = "4 src1 - cosine pulse needs at least 11 taps for one symbol (nTaps = ";
    // The counts follow from the defaults, two bits per symbol and ten samples. 1e10 s × 614400
    // symbols per second is 6.144e15. At Fb = 1, 4.4e8 s is 2.2e8 symbols, which fit, but 2.2e9
    // samples, which do not. With 30 bits per symbol, 1e8 s is only 1e8 symbols but 3e9 bits. Six
    // given bits are 3 symbols, and at upfactor 1e9 they need 3e9 samples.
    for (const row& r : std::vector<row>{
             {&rejection<psk>, {{"filtChoice", 3.0}, {"nTaps", 5.0}}, 0, {cosine_11 + "5)"}},
             {&rejection<qam>, {{"filtChoice", 3.0}, {"nTaps", 10.0}}, 0, {cosine_11 + "10)"}},
             {&rejection<cpm>, {{"filtChoice", 3.0}, {"nTaps", 5.0}}, 0, {cosine_11 + "5)"}},
             {&rejection<cpm>,
              {{"filtChoice", 4.0}, {"nTaps", 9.0}},
              0,
              {"4 src1 - rectangular pulse needs at least 10 taps for one symbol (nTaps = 9)"}},
             // The spectra are scaled by their length in symbols whatever the bit source.
             {&rejection<cpm>,
              {{"filtChoice", 1.0}, {"nTaps", 5.0}, {"seed", 1.0}},
              0,
              {"4 src1 - raised-cosine spectrum needs at least 11 taps for one symbol (nTaps = 5)"}},
             {&rejection<cpm>,
              {{"filtChoice", 2.0}, {"nTaps", 10.0}, {"seed", 1.0}},
              0,
              {"4 src1 - root-raised-cosine spectrum needs at least 11 taps for one symbol (nTaps = 10)"}},
             {&rejection<psk>,
              {},
              1e10,
              {"4 src1 - transient stop time 1e+10 s needs 6.144e+15 symbols, more than a 32-bit count holds"}},
             {&rejection<qam>,
              {{"M", 1073741824.0}, {"Fb", 30.0}},
              1e8,
              {"4 src1 - transient stop time 1e+08 s needs 3e+09 bits, more than a 32-bit count holds"}},
             {&rejection<cpm>,
              {{"Fb", 1.0}},
              4.4e8,
              {"4 src1 - transient stop time 4.4e+08 s with upfactor 10 needs 2.2e+09 samples, more than a 32-bit "
               "count holds"}},
             // A bit list longer than the stop time needs sets the count past those checks.
             {&rejection<psk>,
              {{"upfactor", 1e9}, {"bitlist", std::string("#000000")}},
              0,
              {"3 src1 - The TRAN stop time specified is shorter than bitlist used.",
               "4 src1 - the bit text's 3 symbols need more samples than a 32-bit count holds"}},
             // No design takes more than 2^20 taps.
             {&rejection<psk>,
              {{"nTaps", 2e6}},
              0,
              {"4 src1 - raised-cosine spectrum takes at most 1048576 taps (nTaps = 2000000)"}},
             {&rejection<qam>,
              {{"filtChoice", 4.0}, {"nTaps", 1048577.0}},
              0,
              {"4 src1 - Gaussian pulse takes at most 1048576 taps (nTaps = 1048577)"}},
             {&rejection<cpm>,
              {{"filtChoice", 4.0}, {"nTaps", 2147483647.0}},
              0,
              {"4 src1 - rectangular pulse takes at most 1048576 taps (nTaps = 2147483647)"}},
         }) {
        SCOPED_TRACE(r.messages.back());
        EXPECT_EQ(r.model(r.given, r.stop_time), r.messages);
    }
}

// Refused before any sample is allocated: the commit answers at once instead of swapping.
TEST(iq_synthesis, a_waveform_larger_than_the_machine_rejects_the_instance) {
    const settings given{{"Fb", 1.0}, {"upfactor", 1000.0}, {"nTaps", 1001.0}};
    const double stop_time = 4e6;  // 2e6 + 1 symbols of 1000 samples: about 48 GB in three vectors
    // The arguments repeat the set-up above: 4e6 s at 2 s per symbol plus one, two bits, 1000
    // samples and 1001 taps. A change to the settings has to be made here too, or the expected
    // byte count no longer matches.
    const std::uint64_t needed = korvi::iq::synthesis_bytes({2000001, 2, 1000.0, 1001, true});
    // With enough memory the commit would go ahead and build the whole waveform, so the test is
    // skipped.
    if (needed <= korvi::iq::machine_memory_bytes()) GTEST_SKIP() << "this machine could hold the waveform";
    for (const auto& messages : {rejection<psk>(given, stop_time), rejection<cpm>(given, stop_time)})
        EXPECT_EQ(messages, std::vector<std::string>{
                                "4 src1 - " + *korvi::iq::memory_refusal(needed, korvi::iq::machine_memory_bytes())});
}

TEST(iq_synthesis, spectra_with_few_taps_reject_given_bits_as_random_ones) {
    const std::string expected = "4 src1 - raised-cosine spectrum needs at least 11 taps for one symbol (nTaps = 5)";
    // Only the last message is compared, as the refusal is what ends the commit.
    for (const setting& source : {setting{"bitlist", std::string("#01")}, setting{"seed", 3.0}})
        EXPECT_EQ(rejection<cpm>({{"filtChoice", 1.0}, {"nTaps", 5.0}, source}, 0).back(), expected);
}

}  // namespace
}  // namespace korvi_test
