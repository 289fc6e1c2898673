// The advice checks on small inputs: each trap gives one warning naming the instance, the setting
// to change and the value that fixes it; a sound netlist gives none.
#include "korvi_client/advice.hpp"

#include <gtest/gtest.h>

namespace {

using namespace korvi::client;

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
        for (int k = 0; k < 16; ++k) times.push_back(k * 0.25e-6);
        samples.assign(times.size(), 0.5);
        handed = {times.data(), samples.data(), samples.data(), times.size(), fc, 0.0, 0.0, not_given};
        input.model = "psk_iq_source";
        input.instance = "x_src";
        input.parameters = {real("M", 4), real("Fb", 1e6), real("upfactor", 8), real("fc", fc)};
        input.analysis = analysis;
        input.handed = &handed;
    }
};

analysis_settings transient(double step, double max_step = 0.0) {
    analysis_settings a;
    a.transient = true;
    a.stop_time = 1e-4;
    a.step = step;
    a.max_step = max_step;
    return a;
}

TEST(Advice, IqTraps) {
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
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].instance, "x_src") << c.what;
            EXPECT_EQ(got[k].parameter, c.expected[k].first) << c.what;
            EXPECT_EQ(got[k].value, c.expected[k].second) << c.what;
            EXPECT_EQ(got[k].text.rfind("x_src: ", 0), 0u) << got[k].text;
        }
    }
}

TEST(Advice, IqChecksNeedTheHandedWaveform) {
    iq_fixture f(1e9, transient(1e-6));
    f.input.handed = nullptr;  // the commit was refused: nothing is played, nothing to advise
    EXPECT_TRUE(advise(f.input).empty());
}

// Fb=1073741824 typed for 10k: 4-PSK, 8 samples per symbol, 20000 steps of 1 us.
TEST(Advice, FarMoreSamplesThanStepsNamesTheRate) {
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
        f.input.parameters = {real("M", 4), real("Fb", c.fb), real("upfactor", c.upfactor), real("fc", 0.0)};
        f.input.parameters[1].given = c.fb_given;
        f.input.parameters[2].given = c.upfactor_given;
        // Only the count is read past the first two samples.
        f.times = {0.0, 2.0 / (c.fb * c.upfactor)};
        f.handed.times = f.times.data();
        f.handed.count = c.samples;
        std::vector<warning> got = advise(f.input);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].parameter, c.expected[k].first) << c.what;
            EXPECT_EQ(got[k].value, c.expected[k].second) << c.what << ": " << got[k].text;
        }
    }
    iq_fixture f(0.0, tran);
    f.input.parameters = {real("M", 4), real("Fb", 1073741824.0), real("upfactor", 8), real("fc", 0.0)};
    f.input.parameters[1].given = true;
    f.times = {0.0, 2.0 / (1073741824.0 * 8)};
    f.handed.times = f.times.data();
    f.handed.count = 85899352;
    EXPECT_EQ(advise(f.input).at(0).text,
              "x_src: Fb = 1.07374e+09 gives 8.58994e+07 samples, 4294 times the 20000 steps of the transient, and "
              "every sample costs memory; the transient plays at most one sample per step: make Fb at most 250000");
}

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
    in.parameters[2].real = 1e-6;
    EXPECT_TRUE(advise(in).empty());
    in.parameters[1].real = 0.0;  // no period to compare with
    in.parameters[2].real = 1.0;
    EXPECT_TRUE(advise(in).empty());
}

TEST(Advice, EveryCheckIsListedOnceByName) {
    std::vector<std::string> names;
    for (const advice_check& c : advice_checks()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"iq_source_without_transient", "carrier_aliased_by_step",
                                               "samples_far_beyond_steps", "samples_skipped_by_step",
                                               "dead_time_not_below_period"}));
}

}  // namespace
