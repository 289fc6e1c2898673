// The advice checks on small inputs: each trap gives one warning naming the instance, the setting
// to change and the value that fixes it; a sound netlist gives none.
#include "korvi_client/advice.hpp"

#include <gtest/gtest.h>

namespace {

using namespace korvi::client;

// Leaves type and given at their defaults. Cases that depend on either one set it afterwards, by
// hand or through text() and given() further down.
parameter_value real(const char* name, double value) {
    parameter_value p;
    p.name = name;
    p.real = value;
    return p;
}

struct iq_fixture {
    std::vector<double> times, samples;
    vsiq_waveform handed;
    advice_input input;

    // 4-PSK at 1 Mbit/s, 8 samples per symbol: sample period 0.25 us.
    iq_fixture(double fc, analysis_settings analysis) {
        // Two bits per symbol at 1 Mbit/s make a symbol of 2 us, and an eighth of that is 0.25 us.
        // The 16 samples therefore span two symbols.
        for (int k = 0; k < 16; ++k) times.push_back(k * 0.25e-6);
        samples.assign(times.size(), 0.5);
        handed = {times.data(), samples.data(), samples.data(), times.size(), fc, 0.0, 0.0, not_given};
        input.model = "psk_iq_source";
        input.instance = "x_src";
        // The order matters to the tests that reach in by index: 1 is Fb and 2 is upfactor.
        input.parameters = {real("M", 4), real("Fb", 1e6), real("upfactor", 8), real("fc", fc)};
        input.analysis = analysis;
        input.handed = &handed;
    }
};

// With max_step left at 0 the cases expect step itself to be judged; a max_step above 0 is judged
// instead, even where step is finer.
analysis_settings transient(double step, double max_step = 0.0) {
    analysis_settings a;
    a.transient = true;
    a.stop_time = 1e-4;
    a.step = step;
    a.max_step = max_step;
    return a;
}

TEST(Advice, IqTraps) {
    // This host stops at every sample, so its real step is the smaller of tmax and 0.25 us. That
    // still aliases 3 MHz, whose limit is 0.1667 us, but not 1.5 MHz, whose limit is 0.333 us.
    // step_name is what the warning must then call the setting.
    analysis_settings ngspice = transient(1e-6, 1e-6);
    ngspice.step_name = "tmax";
    ngspice.breaks_at_samples = true;
    struct {
        const char* what;
        double fc;
        analysis_settings analysis;
        std::vector<std::pair<std::string, std::string>> expected;  // parameter, value
    } cases[] = {
        {"sound", 1e5, transient(0.1e-6), {}},
        {"no transient", 0.0, analysis_settings{}, {{".tran", ".tran 2.5e-07 0.0002"}}},
        {"carrier aliased", 3e6, transient(0.2e-6), {{"tstep", "at most 1.66e-07"}}},
        {"maximum step decides",
         1e6,
         transient(0.1e-6, 1e-6),
         {{"tstep", "at most 5e-07"}, {"tstep", "at most 2.5e-07"}}},
        {"samples skipped", 0.0, transient(1e-6), {{"tstep", "at most 2.5e-07"}}},
        {"host breaks at samples", 3e6, ngspice, {{"tmax", "at most 1.66e-07"}}},
        {"samples close enough", 1.5e6, ngspice, {}},  // 0.25 us sample breakpoints beat tmax
    };
    for (const auto& c : cases) {
        iq_fixture f(c.fc, c.analysis);
        std::vector<warning> got = advise(f.input);
        // The count has to be fatal: the loop below indexes expected by the position in got, and a
        // surplus warning would read past its end.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].instance, "x_src") << c.what;
            EXPECT_EQ(got[k].parameter, c.expected[k].first) << c.what;
            EXPECT_EQ(got[k].value, c.expected[k].second) << c.what;
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(got[k].text.rfind("x_src: ", 0), 0u) << got[k].text;
        }
    }
}

TEST(Advice, IqChecksNeedTheHandedWaveform) {
    // A 1 GHz carrier with 1 us steps would be aliased many times over, so the empty result below
    // can only come from the missing waveform.
    iq_fixture f(1e9, transient(1e-6));
    f.input.handed = nullptr;  // the commit was refused: nothing is played, nothing to advise
    EXPECT_TRUE(advise(f.input).empty());
}

// Fb=1073741824 typed for 10k: 4-PSK, 8 samples per symbol, 20000 steps of 1 us.
TEST(Advice, FarMoreSamplesThanStepsNamesTheRate) {
    // The rate advice brings the samples down to one per step. With 4-PSK the sample rate is Fb *
    // upfactor / 2, and 1 us steps allow 1e6 per second: upfactor 8 gives Fb at most 250000, and
    // Fb 1e4 gives upfactor at most 200. If both were given, Fb is the one named. At 100 samples
    // per step the rate is still accepted and the step is advised instead, at the sample period of
    // 2 / (2e7 * 10) = 1e-08 s.
    analysis_settings tran = transient(1e-6);
    tran.stop_time = 20e-3;
    const struct {
        const char* what;
        bool fb_given, upfactor_given;
        double fb, upfactor;
        std::size_t samples;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"mistyped Fb", true, false, 1073741824.0, 8, 85899352, {{"Fb", "at most 250000"}}},
        {"mistyped upfactor", false, true, 1e4, 100000, 100000000, {{"upfactor", "at most 200"}}},
        {"both given", true, true, 1e6, 1000, 10000000, {{"Fb", "at most 2000"}}},
        {"100 samples per step", true, false, 2e7, 10, 2000000, {{"tstep", "at most 1e-08"}}},
    };
    for (const auto& c : cases) {
        iq_fixture f(0.0, tran);
        // Replaces the whole list from the fixture, keeping Fb at index 1 and upfactor at index 2
        // for the two assignments to given below.
        f.input.parameters = {real("M", 4), real("Fb", c.fb), real("upfactor", c.upfactor), real("fc", 0.0)};
        // Bits from a list, so that the seeded generator's period has no say.
        f.input.parameters.push_back(real("bitlist", 0.0));
        // real() made this entry, so its type has to be changed along with its text.
        f.input.parameters.back().type = parameter_value::kind::text;
        f.input.parameters.back().text = "#01";
        f.input.parameters[1].given = c.fb_given;
        f.input.parameters[2].given = c.upfactor_given;
        // Only the count is read past the first two samples.
        f.times = {0.0, 2.0 / (c.fb * c.upfactor)};
        // The assignment to times may have moved its buffer, so the pointer is taken again. From
        // here on count is far larger than the arrays behind it, and a check that walked the
        // samples would read out of bounds.
        f.handed.times = f.times.data();
        f.handed.count = c.samples;
        std::vector<warning> got = advise(f.input);
        // Each case expects exactly one warning, so a mistyped rate must not also draw the advice
        // to shorten the step.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what << ": " << (got.empty() ? "" : got.back().text);
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].parameter, c.expected[k].first) << c.what;
            EXPECT_EQ(got[k].value, c.expected[k].second) << c.what << ": " << got[k].text;
        }
    }
    // The wording is checked once, for the mistyped Fb. The ratio 85899352 / 20000 = 4294.97 is
    // cut to 4294 in the text, not rounded up.
    iq_fixture f(0.0, tran);
    f.input.parameters = {real("M", 4), real("Fb", 1073741824.0), real("upfactor", 8), real("fc", 0.0)};
    f.input.parameters[1].given = true;
    f.times = {0.0, 2.0 / (1073741824.0 * 8)};
    f.handed.times = f.times.data();
    f.handed.count = 85899352;
    // at(0) throws on an empty result, which fails the test cleanly, and it leaves room for
    // further warnings after the first.
    EXPECT_EQ(advise(f.input).at(0).text,
              "x_src: Fb = 1.07374e+09 gives 8.58994e+07 samples, 4294 times the 20000 steps of the transient, and "
              "every sample costs memory; the transient plays at most one sample per step: make Fb at most 250000");
}

// Equality already counts as a trap: 1e-3 s against 1 / 1000 Hz is reported, because the dead time
// must be strictly below the period. The parameter is passed as PWM_FREQ and still found, so the
// lookup ignores case. Neither a waveform nor a transient is set, as this check needs only the
// parameters.
TEST(Advice, DeadTimeOfAWholePeriod) {
    advice_input in;
    in.model = "svpwm";
    in.instance = "xpwm";
    in.parameters = {real("vout_mag", 1), real("PWM_FREQ", 1000), real("dead_time_igbt", 1e-3)};
    std::vector<warning> got = advise(in);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].parameter, "dead_time_igbt");
    EXPECT_EQ(got[0].value, "less than 0.001");
    EXPECT_EQ(got[0].text,
              "xpwm: dead_time_igbt = 0.001 s is not below the PWM period 1/pwm_freq = 0.001 s, so the lower "
              "switches are never on; make dead_time_igbt less than 0.001 s");
    // Index 2 is the dead time and index 1 the frequency, by the order of the list above.
    in.parameters[2].real = 1e-6;
    EXPECT_TRUE(advise(in).empty());
    in.parameters[1].real = 0.0;  // no period to compare with
    // A dead time of 1 s would exceed any usual period, so silence here shows that a frequency of
    // 0 skips the comparison instead of dividing by it.
    in.parameters[2].real = 1.0;
    EXPECT_TRUE(advise(in).empty());
}

TEST(Advice, EveryCheckIsListedOnceByName) {
    std::vector<std::string> names;
    for (const advice_check& c : advice_checks()) names.push_back(c.name);
    // Compares names, count and order together, so a check that is added, renamed or moved has to
    // be changed here too.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "iq_source_without_transient", "carrier_aliased_by_step", "samples_far_beyond_steps",
                         "samples_skipped_by_step", "dead_time_not_below_period", "cpm_index_off",
                         "raised_cosine_interference_floor", "held_raised_cosine_pulse", "milli_read_for_mega",
                         "generator_period_exceeded", "negative_gate_level", "dead_band_unresolved"}));
}

parameter_value text(const char* name, const char* value) {
    parameter_value p;
    p.name = name;
    p.type = parameter_value::kind::text;
    p.text = value;
    return p;
}

// Takes and returns the entry by value, so it can wrap real() inside a table row. Only rows
// wrapped this way count as typed by the user.
parameter_value given(parameter_value p) {
    p.given = true;
    return p;
}

// An I/Q source as the library reads it back after a commit, a transient of 1 us steps over 1 ms
// and a handed waveform of four samples: only the parameters decide these checks.
struct source_fixture {
    // Members are initialised in the order they are declared, so times and samples must stay above
    // handed, which takes their data pointers.
    std::vector<double> times{0, 1e-7, 2e-7, 3e-7}, samples{1, 1, 1, 1};
    vsiq_waveform handed{times.data(), samples.data(), samples.data(), times.size()};
    advice_input input;

    source_fixture(const char* model, std::vector<parameter_value> extra, double stop_time = 1e-3) {
        input.model = model;
        input.instance = "x1";
        input.parameters = {real("M", 2),          real("Fb", 10e3),      real("upChoice", 1),
                            real("upfactor", 8),   real("filtChoice", 4), real("nTaps", 8),
                            real("rollOff", 0.35), real("BT", 0.3),       real("freq_deviation", 2.5e3),
                            real("fc", 0),         text("bitlist", ""),   text("bitfile", "")};
        // An extra entry replaces the default of the same name, so a name is not listed twice with
        // two values; an unknown name is appended. The cast is sound because find() returns a
        // pointer into parameters, which is not const itself.
        for (parameter_value& p : extra) {
            const parameter_value* found = input.find(p.name);
            if (found)
                *const_cast<parameter_value*>(found) = p;
            else
                input.parameters.push_back(p);
        }
        // A step of 1 ns is far below the 100 ns between the handed samples, which keeps the step
        // checks out of these cases.
        input.analysis = transient(1e-9);
        input.analysis.stop_time = stop_time;
        input.handed = &handed;
    }
};

// The pulse rows follow from 8 samples per symbol; a rectangle of 9 taps is one too long. Reading
// M as milli instead of mega loses a factor of 1e9, so 2e-3 becomes 2MEG and 5e-4 becomes 0.5MEG,
// and only for values that were given. For 4-PSK at 5000 symbols per second the advised 52.4 s is
// 262144 symbols, 52.4288 s, rounded down.
TEST(Advice, PulseAndBitSourceTraps) {
    struct {
        const char* what;
        source_fixture fixture;
        std::vector<std::pair<std::string, std::string>> expected;  // parameter, value
    } cases[] = {
        {"exact rectangle", {"cpm_iq_source", {}}, {}},
        {"rectangle a tap long", {"cpm_iq_source", {real("nTaps", 9)}}, {{"nTaps", "8"}}},
        {"short Gaussian", {"cpm_iq_source", {real("filtChoice", 5), real("nTaps", 9)}}, {{"nTaps", "25"}}},
        {"scaled spectrum",
         {"cpm_iq_source", {real("filtChoice", 1), real("nTaps", 97)}},
         {{"filtChoice", "3 with nTaps=97"}}},
        {"spectrum from a bit list",
         {"cpm_iq_source", {real("filtChoice", 1), real("nTaps", 97), text("bitlist", "#01")}},
         {{"filtChoice", "3 with nTaps=97"}}},
        {"CPM h within 1 %", {"cpm_iq_source", {real("filtChoice", 5), real("nTaps", 25)}}, {}},
        {"short raised cosine", {"psk_iq_source", {real("filtChoice", 1), real("nTaps", 33)}}, {{"nTaps", "105"}}},
        {"long raised cosine", {"psk_iq_source", {real("filtChoice", 1), real("nTaps", 129)}}, {}},
        {"no length suffices",
         {"psk_iq_source", {real("filtChoice", 1), real("nTaps", 41), real("upfactor", 2), real("rollOff", 0)}},
         {{"rollOff", "larger"}}},
        {"short root raised cosine",
         {"qam_iq_source", {real("M", 16), real("filtChoice", 2), real("nTaps", 33)}},
         {{"nTaps", "145"}}},
        {"held raised cosine",
         {"psk_iq_source", {real("upChoice", 0), real("filtChoice", 1), real("nTaps", 129)}},
         {{"upChoice", "1"}}},
        {"held single tap", {"psk_iq_source", {real("upChoice", 0), real("filtChoice", 1), real("nTaps", 1)}}, {}},
        {"milli for mega", {"psk_iq_source", {given(real("Fb", 2e-3)), real("filtChoice", 3)}}, {{"Fb", "2MEG"}}},
        {"a slow rate not given", {"psk_iq_source", {real("Fb", 2e-3), real("filtChoice", 3)}}, {}},
        {"milli carrier", {"psk_iq_source", {given(real("fc", 5e-4)), real("filtChoice", 3)}}, {{"fc", "0.5MEG"}}},
        // 10 kbit/s, M = 2: 131073 symbols over 13.1072 s, one more than the generator's period.
        {"beyond the period",
         {"psk_iq_source", {real("filtChoice", 3)}, 13.1072},
         {{".tran", "stop time at most 13.1"}}},
        {"within the period", {"psk_iq_source", {real("filtChoice", 3)}, 13.1071}, {}},
        {"period of 4-PSK",
         {"psk_iq_source", {real("M", 4), real("filtChoice", 3)}, 60.0},
         {{".tran", "stop time at most 52.4"}}},
        {"bits from a list repeat as given",
         {"psk_iq_source", {real("filtChoice", 3), text("bitlist", "#01")}, 20.0},
         {}},
    };
    for (auto& c : cases) {
        std::vector<warning> got = advise(c.fixture.input);
        std::vector<std::pair<std::string, std::string>> seen;
        // Collecting the pairs first lets one comparison cover count, order and content, and a
        // failure prints the whole list.
        for (const warning& w : got) seen.emplace_back(w.parameter, w.value);
        EXPECT_EQ(seen, c.expected) << c.what << (got.empty() ? "" : ": " + got[0].text);
    }
}

TEST(Advice, WarningTextsNameTheFix) {
    // Nine taps of 1/16 have the area 0.5625. The index then is 0.5 * 0.5625 / 0.5, again 0.5625,
    // so the two equal figures in the text are separate results.
    source_fixture cpm("cpm_iq_source", {real("nTaps", 9)});
    EXPECT_EQ(advise(cpm.input).at(0).text,
              "x1: the frequency pulse (filtChoice=4, nTaps=9) has the area 0.5625 instead of 1/2, so the modulation "
              "index is 0.5625, not the h = 0.5 freq_deviation sets; for that h set nTaps=8");
    source_fixture milli("psk_iq_source", {given(real("Fb", 2e-3)), real("filtChoice", 3)});
    EXPECT_EQ(
        advise(milli.input).at(0).text,
        "x1: Fb = 0.002 bit/s is below 1 bit/s; SPICE reads the suffix M as milli: for 2e+06 bit/s write Fb=2MEG");
    source_fixture isi("psk_iq_source", {real("filtChoice", 1), real("nTaps", 33)});
    EXPECT_EQ(advise(isi.input).at(0).text,
              "x1: the raised-cosine pulse of nTaps=33 taps (4.125 symbols) leaves an error vector magnitude of 4.41 % "
              "at the symbol centres without any noise; nTaps=105 brings it below 0.1 %");
}

// The step may be up to half the dead time, yet the advice is a quarter of it: 5 us passes with
// 2.5 us steps, while 3 us steps draw 1.25e-06. A dead time of 0 leaves no band to resolve, and a
// level of 0 is a valid off state.
TEST(Advice, SvpwmGateLevelAndDeadBand) {
    struct {
        const char* what;
        double vout_mag, dead_time, step;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"sound", 15, 4e-6, 1e-6, {}},
        {"off state", 0, 4e-6, 1e-6, {}},
        {"negative level", -15, 4e-6, 1e-6, {{"vout_mag", "15"}}},
        {"step too coarse", 15, 5e-6, 3e-6, {{"tstep", "at most 1.25e-06"}}},
        {"step of half the dead time", 15, 5e-6, 2.5e-6, {}},
        {"no dead time", 15, 0, 2e-6, {}},
    };
    for (const auto& c : cases) {
        advice_input in;
        in.model = "svpwm";
        in.instance = "xsv";
        // The period at 2 kHz is 500 us, far above each dead time here, so the check against a
        // whole period stays silent.
        in.parameters = {real("vout_mag", c.vout_mag), real("pwm_freq", 2e3), real("dead_time_igbt", c.dead_time)};
        in.analysis = transient(c.step);
        std::vector<std::pair<std::string, std::string>> seen;
        for (const warning& w : advise(in)) seen.emplace_back(w.parameter, w.value);
        EXPECT_EQ(seen, c.expected) << c.what;
        // The same cases run again, and only the step advice has to vanish; the negative level may
        // still be reported.
        in.analysis.breaks_at_gate_changes = true;  // a host that bisects every gate change resolves any band
        for (const warning& w : advise(in)) EXPECT_NE(w.parameter, "tstep") << c.what;
    }
}

}  // namespace
