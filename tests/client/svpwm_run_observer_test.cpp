// The svpwm run observer on sampled carriers and buses: each trap gives one warning naming the
// connection or parameter and the fix, once; a sound drive gives none.
#include "korvi_client/svpwm_run_observer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace korvi::client;

// A triangle from low to high with the given frequency.
std::function<double(double)> triangle(double freq, double low = 0.0, double high = 1.0) {
    // At 10 kHz, t = 25e-6 gives phase 0.25, half way up the rising side: 0.5 for the default
    // range and 5 for a 0 to 10 V carrier. At phase 0.5 both branches give the peak, so the wave
    // has no step.
    return [=](double t) {
        double phase = t * freq - std::floor(t * freq);
        return low + (high - low) * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
    };
}

std::vector<warning> observe(double pwm_freq, const std::function<double(double)>& carrier, double bus, double stop,
                             double step = 1e-6) {
    svpwm_run_observer o("a1", pwm_freq);
    std::vector<warning> all;
    // The default step puts 100 samples in each period of a 10 kHz carrier. Warnings are drained
    // after every sample, so one raised in mid-run is kept in the order it came.
    for (double t = 0.0; t <= stop; t += step) {
        o.accept(t, carrier(t), bus);
        for (warning& w : o.take_new()) all.push_back(w);
    }
    // Finishing can raise warnings of its own, so a second drain must follow. Without it, what a
    // run too short for the normal judgement has to say would be lost.
    o.finish();
    for (warning& w : o.take_new()) all.push_back(w);
    EXPECT_TRUE(o.take_new().empty()) << "a warning is handed out once";
    return all;
}

TEST(SvpwmRunObserver, EachTrapGivesOneWarningThatNamesTheFix) {
    struct row {
        const char* trap;
        double pwm_freq;
        std::function<double(double)> carrier;
        double bus, stop;
        const char* parameter;  // null: no warning
        const char* says;
    };
    const row rows[] = {
        {"sound drive", 10e3, triangle(10e3), 400.0, 2e-3, nullptr, ""},
        {"0-10 V carrier", 10e3, triangle(10e3, 0.0, 10.0), 400.0, 2e-3, "vtr", "spans 0 to 10 V"},
        {"carrier at twice pwm_freq", 5e3, triangle(10e3), 400.0, 2e-3, "pwm_freq", "set pwm_freq=10000"},
        {"carrier at half pwm_freq", 10e3, triangle(5e3), 400.0, 2e-3, "pwm_freq", "set pwm_freq=5000"},
        {"reversed bus sense", 10e3, triangle(10e3), -400.0, 2e-3, "vdc", "every duty d becomes 1 - d"},
        {"zero bus sense", 10e3, triangle(10e3), 0.0, 2e-3, "vdc", "is not positive"},
        {"run shorter than the judged periods", 10e3, triangle(10e3), -400.0, 150e-6, "vdc", "reversed"},
    };
    for (const row& r : rows) {
        std::vector<warning> w = observe(r.pwm_freq, r.carrier, r.bus, r.stop);
        if (!r.parameter) {
            // The message is built for a passing row too, hence the check before front() is called
            // on an empty vector.
            EXPECT_TRUE(w.empty()) << r.trap << ": " << (w.empty() ? "" : w.front().text);
            continue;
        }
        // This must be an ASSERT, because the lines below read w[0].
        ASSERT_EQ(w.size(), 1u) << r.trap;
        EXPECT_EQ(w[0].parameter, r.parameter) << r.trap;
        EXPECT_EQ(w[0].instance, "a1");
        EXPECT_NE(w[0].text.find(r.says), std::string::npos) << r.trap << ": " << w[0].text;
    }
}

TEST(SvpwmRunObserver, RepeatedOrEarlierTimesAreIgnored) {
    svpwm_run_observer o("a1", 10e3);
    auto carrier = triangle(10e3);
    for (double t = 0.0; t <= 1e-3; t += 1e-6) {
        o.accept(t, carrier(t), 400.0);
        // It has the time of the sample before it, but a carrier far above 1 V and a reversed bus.
        // If the observer took these values in, they would upset both the carrier and the bus
        // judgement.
        o.accept(t, 7.0, -400.0);  // a rejected or repeated point
    }
    o.finish();
    EXPECT_TRUE(o.take_new().empty());
}

}  // namespace
