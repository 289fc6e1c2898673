// What the host's vsiq_source plays from the samples an I/Q source hands off.
#include "vsiq_source.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

namespace korvi_host {
namespace {

vsiq_source handed_off(double fc, double v) {
    vsiq_source s;
    s.vectors["times"] = {0.0, 1e-3, 2e-3};
    s.vectors["I_t"] = {1.0, -1.0, 0.5};
    s.vectors["Q_t"] = {0.0, 2.0, 1.0};
    s.reals = {{"fc", fc}, {"td", 1e-3}, {"V0", 0.25}, {"V", v}};
    s.terminals = {0, 1};
    s.committed = true;
    return s;
}

TEST(VsiqSource, PlaysTheHandedOffSamples) {
    vsiq_source baseband = handed_off(0.0, DBL_MAX);  // V not given: amplitude 1
    ASSERT_EQ(baseband.problem(), "");
    const std::pair<double, double> cases[] = {
        {0.0, 0.25},              // before td: V0
        {1e-3, 0.25 + 1.0},       // first sample
        {1.5e-3, 0.25 + 0.0},     // halfway between 1 and -1
        {2.75e-3, 0.25 + 0.125},  // three quarters from -1 to 0.5
        {9e-3, 0.25 + 0.5},       // last sample held
    };
    for (const auto& [t, v] : cases) EXPECT_NEAR(baseband.value(t), v, 1e-12) << "t = " << t;

    vsiq_source carrier = handed_off(250.0, 2.0);          // a quarter turn per ms
    double angle = 2.0 * std::numbers::pi * 250.0 * 1e-3;  // at the second sample, tau = 1 ms
    EXPECT_NEAR(carrier.value(2e-3), 0.25 + 2.0 * (-1.0 * std::cos(angle) - 2.0 * std::sin(angle)), 1e-12);
    EXPECT_NEAR(carrier.value(2e-3), 0.25 - 4.0, 1e-12);
}

TEST(VsiqSource, RefusesIncompleteHandOffs) {
    vsiq_source s = handed_off(0.0, 1.0);
    s.vectors["Q_t"].pop_back();
    EXPECT_NE(s.problem(), "");
    s = handed_off(0.0, 1.0);
    s.terminals = {1, 0};
    EXPECT_NE(s.problem(), "");
    s.vectors.clear();
    EXPECT_NE(s.problem(), "");
}

}  // namespace
}  // namespace korvi_host
