// The playback rule and the edge location the code models apply, tested without ngspice.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>

#include "gate_ramp.hpp"
#include "iq_playback.hpp"
#include "switching_edge.hpp"

namespace korvi_ngspice {
namespace {

iq_playback three_samples() {
    iq_playback p;
    p.times = {0.0, 1e-6, 2e-6};
    p.i = {1.0, -1.0, 0.5};
    p.q = {0.0, 2.0, 4.0};
    return p;
}

TEST(IqPlayback, BasebandInterpolatesHoldsAndStartsAtOffset) {
    iq_playback p = three_samples();
    p.v0 = 0.25;
    p.td = 1e-6;
    struct row {
        double t, expected;
    };
    for (row r : {row{0.5e-6, 0.25}, row{1e-6, 1.25}, row{1.5e-6, 0.25}, row{2.5e-6, 0.25 - 0.25}, row{9e-6, 0.75}})
        EXPECT_NEAR(p.value(r.t), r.expected, 1e-12) << "t = " << r.t;
    p.v = 2.0;
    EXPECT_NEAR(p.value(9e-6), 0.25 + 2.0 * 0.5, 1e-12);
}

TEST(IqPlayback, CarrierMixesInPhaseAndQuadrature) {
    iq_playback p = three_samples();
    p.fc = 1e5;
    // Half way between the second and third samples.
    double tau = 1.5e-6, i = -0.25, q = 3.0;
    double angle = 2.0 * M_PI * p.fc * tau;
    EXPECT_NEAR(p.value(tau), i * std::cos(angle) - q * std::sin(angle), 1e-12);
}

TEST(IqPlayback, NextSampleIsStrictlyLaterAndShiftedByTheDelay) {
    iq_playback p = three_samples();
    p.td = 0.5e-6;
    EXPECT_DOUBLE_EQ(p.next_sample(0.0), 0.5e-6);
    EXPECT_DOUBLE_EQ(p.next_sample(0.5e-6), 1.5e-6);
    EXPECT_DOUBLE_EQ(p.next_sample(1.6e-6), 2.5e-6);
    EXPECT_LT(p.next_sample(2.5e-6), 0.0);
    EXPECT_LT(iq_playback{}.next_sample(0.0), 0.0);
}

TEST(SwitchingEdge, BisectionBracketsTheChangeWithinTolerance) {
    const double edge = 0.3712345e-3, tolerance = 1e-12;
    edge_bracket b = bracket_change(0.0, 1e-3, tolerance, [&](double t) { return t < edge; });
    EXPECT_LE(b.before, edge);
    EXPECT_GE(b.after, edge);
    EXPECT_LE(b.after - b.before, tolerance);
}

TEST(SwitchingEdge, GuidedSearchTrustsOnlyThePatternAndNeedsFewEvaluations) {
    const double edge = 0.3712345e-3, tolerance = 1e-12, nan = std::nan("");
    // Gate 3's margin crosses zero `miss` after the change, bent by `bend`; the other gates stay put.
    struct row {
        const char* what;
        double miss, bend;
        int most_evaluations;
    };
    for (const row& r :
         {row{"a straight margin", 0.0, 0.0, 4}, row{"a bent margin", 0.0, 3e2, 8},
          row{"a margin crossing 1 ns late", 1e-9, 0.0, 40}, row{"a margin crossing 0.1 ms early", -1e-4, 0.0, 40},
          row{"margins that are not numbers", nan, 0.0, 40}}) {
        int evaluations = 0;
        edge_bracket b = bracket_change_guided(
            0.0, 1e-3, tolerance,
            [&](double t) {
                ++evaluations;
                return t < edge;
            },
            [&](double t) {
                ++evaluations;
                const double d = t - edge - r.miss;
                return gate_margins{1.0, -1.0, 0.25 - 2e4 * d - r.bend * d * d - 0.25, 1.0, -1.0, 0.5};
            });
        EXPECT_LE(b.before, edge) << r.what;
        EXPECT_GE(b.after, edge) << r.what;
        EXPECT_LE(b.after - b.before, tolerance) << r.what;
        EXPECT_LE(evaluations, r.most_evaluations) << r.what;
    }
}

TEST(SwitchingEdge, QuietUntilTheFirstMarginAheadCrossesOrTheCarrierTurns) {
    const double inf = HUGE_VAL, nan = std::nan("");
    const gate_margins far_apart{0.5, -0.5, 0.5, -0.5, 0.5, -0.5};
    auto with = [&](std::size_t k, double v) {
        gate_margins m = far_apart;
        m[k] = v;
        return m;
    };
    struct row {
        const char* what;
        gate_margins before, now;
        double next_break, expected;
    };
    // Points at 0 and 1 us; a margin falling by 0.02 per us from 0.2 crosses 10 us on, quiet for 9.
    for (const row& r : {row{"one approaching", with(2, 0.22), with(2, 0.2), 1.0, 1e-6 + 9e-6},
                         row{"one approaching from below", with(3, -0.22), with(3, -0.2), 1.0, 1e-6 + 9e-6},
                         row{"the earlier of two",
                             {0.12, -0.5, 0.22, -0.5, 0.5, -0.5},
                             {0.1, -0.5, 0.2, -0.5, 0.5, -0.5},
                             1.0,
                             1e-6 + 4.5e-6},
                         row{"receding ones only", with(2, 0.18), with(2, 0.2), 1.0, 1.0},
                         row{"the next breakpoint first", with(2, 0.22), with(2, 0.2), 3e-6, 3e-6},
                         row{"a breakpoint passed", far_apart, far_apart, 0.5e-6, 1e-6},
                         row{"a margin at zero", far_apart, with(1, 0.0), 1.0, 1e-6},
                         row{"a margin not a number", far_apart, with(4, nan), 1.0, 1e-6},
                         row{"an infinite margin", far_apart, with(5, inf), 1.0, 1e-6}}) {
        EXPECT_NEAR(quiet_until(0.0, r.before, 1e-6, r.now, r.next_break), r.expected, 1e-15) << r.what;
    }
    // A triangle of 100 us from 0 to 1 turns at 1 and at 0; a carrier standing still or outside 0..1 is not trusted.
    EXPECT_NEAR(carrier_turn(0.0, 0.5, 1e-6, 0.52), 1e-6 + 24e-6, 1e-15);
    EXPECT_NEAR(carrier_turn(0.0, 0.52, 1e-6, 0.5), 1e-6 + 25e-6, 1e-15);
    EXPECT_EQ(carrier_turn(0.0, 0.5, 1e-6, 0.5), 1e-6);
    EXPECT_EQ(carrier_turn(0.0, 5.0, 1e-6, 5.2), 1e-6);
    EXPECT_EQ(carrier_turn(1e-6, 0.5, 1e-6, 0.5), 1e-6);
}

TEST(SwitchingEdge, BreakpointComesFirstBeforeThenAfterTheChange) {
    const double tol = 1e-12;
    // Far from both points: land just before the change.
    EXPECT_EQ(edge_breakpoint(0.0, 1e-6, {0.4e-6, 0.4e-6 + tol / 2}, tol), 0.4e-6);
    // The accepted point is just before it: land just after it.
    EXPECT_EQ(edge_breakpoint(0.4e-6, 1e-6, {0.4e-6 + tol / 4, 0.4e-6 + tol / 2}, tol), 0.4e-6 + tol / 2);
    // Already bracketed closely on both sides.
    EXPECT_FALSE(edge_breakpoint(0.4e-6, 0.4e-6 + tol, {0.4e-6 + tol / 4, 0.4e-6 + tol / 2}, tol));
}

TEST(SwitchingEdge, ForeseenChangeGetsAPointJustAfterItOrTwoEvenSteps) {
    const double window = 1e-9, shortest = 75e-9, reach = 1e-6;
    struct row {
        double edge;
        std::optional<double> expected;
    };
    for (row r : {row{0.4e-6, 0.4e-6 + window / 2},  // within the next step
                  row{1e-6, 1e-6 + window / 2},      // at its reach
                  row{1.05e-6, 0.525e-6},            // the step after would be 50 ns: two halves
                  row{1.2e-6, std::nullopt}}) {      // the step after can reach it as well
        std::optional<double> b = foreseen_edge_breakpoint(0.0, r.edge, reach, shortest, window);
        ASSERT_EQ(b.has_value(), r.expected.has_value()) << "edge " << r.edge;
        if (b) {
            EXPECT_NEAR(*b, *r.expected, 1e-18) << "edge " << r.edge;
        }
    }
    // A ramp's end and a foreseen change closer than half the window share the later point.
    EXPECT_EQ(merged_breakpoint(1e-6, 1e-6 + 0.3e-9, window), 1e-6 + 0.3e-9);
    EXPECT_EQ(merged_breakpoint(1e-6 + 0.3e-9, 1e-6, window), 1e-6 + 0.3e-9);
    EXPECT_EQ(merged_breakpoint(1e-6, 2e-6, window), 1e-6);
    EXPECT_EQ(ramp_start_window(150e-9), 1e-9);
    EXPECT_EQ(ramp_start_window(10e-9), 0.1e-9);
}

TEST(SwitchingEdge, ASliverShortOfTheSimulatorsBreakpointBecomesTwoEvenSteps) {
    const double reach = 1e-6, shortest = 75e-9;
    EXPECT_EQ(even_approach(0.0, 1.0004e-6, reach, shortest), 0.5002e-6);  // the next step would stop 0.4 ns short
    EXPECT_FALSE(even_approach(0.0, 1.2e-6, reach, shortest));             // the step after is 200 ns
    EXPECT_FALSE(even_approach(0.0, 0.9e-6, reach, shortest));             // the next step reaches it
    EXPECT_FALSE(even_approach(0.0, 0.0, reach, shortest));                // no breakpoint known
}

TEST(GateRamp, LevelFollowsTheRampAndStepsWithoutTransitionTime) {
    struct row {
        double t, tedge, expected;
    };
    for (row r : {row{0.5e-6, 100e-9, 0.0}, row{1e-6, 100e-9, 0.0}, row{1.025e-6, 100e-9, 3.75},
                  row{1.1e-6, 100e-9, 15.0}, row{2e-6, 100e-9, 15.0}, row{1e-6, 0.0, 15.0}, row{0.9e-6, 0.0, 0.0}}) {
        const korvi_gate_ramp up{0.0, 15.0, 1e-6, 1e-6 + r.tedge};
        EXPECT_NEAR(ramp_level(up, r.t), r.expected, 1e-9) << "t = " << r.t << ", tedge = " << r.tedge;
    }
    EXPECT_EQ(ramp_level(settled_ramp(15.0), 0.0), 15.0);
}

TEST(GateRamp, ChangedGatesRampFromWhereTheyStandAndLegsNeverOverlap) {
    const double tedge = 100e-9;
    gate_ramps before;
    for (auto& r : before) r = settled_ramp(0.0);
    before[0] = {15.0, 0.0, 0.0, tedge};  // gate 1 turning off since t = 0
    before[2] = settled_ramp(15.0);
    // At 40 ns gate 2 turns on while gate 1 is still ramping down, and gate 3 turns off.
    const double levels[KORVI_SVPWM_GATES] = {0.0, 15.0, 0.0, 0.0, 0.0, 0.0};
    gate_ramps after = start_ramps(before, levels, 40e-9, tedge);
    EXPECT_EQ(ramp_level(after[0], 40e-9), 0.0) << "gate 1 is finished when its partner starts";
    EXPECT_EQ(after[1].start, 40e-9);
    EXPECT_EQ(after[1].from, 0.0);
    EXPECT_NEAR(ramp_level(after[1], 90e-9), 7.5, 1e-9);
    EXPECT_EQ(after[2].from, 15.0);
    EXPECT_EQ(after[4].start, before[4].start) << "an unchanged gate keeps its ramp";
    // A gate reversed mid-ramp starts back from its present level.
    const double back[KORVI_SVPWM_GATES] = {15.0, 15.0, 0.0, 0.0, 0.0, 0.0};
    gate_ramps reversed = start_ramps(before, back, 50e-9, tedge);
    EXPECT_NEAR(reversed[0].from, 7.5, 1e-9);
    EXPECT_EQ(reversed[0].to, 15.0);
    EXPECT_NEAR(next_ramp_end(after, 40e-9), 140e-9, 1e-18);
    EXPECT_LT(next_ramp_end(after, 200e-9), 0.0);
}

TEST(GateRamp, APointShortOfTheCrossingHoldsTheRampAndKeepsItsCrossing) {
    const double tedge = 150e-9;
    gate_ramps ramps;
    for (auto& r : ramps) r = settled_ramp(0.0);
    ramps[1] = {0.0, 15.0, 0.0, tedge};            // turning on since 0, crossing 7.5 V at 75 ns
    ramps[2] = {15.0, 0.0, -1e-6, -1e-6 + tedge};  // ended long ago
    struct row {
        double t_before, t_now;
        bool holds;
    };
    for (row r : {row{0.5e-9, 48e-9, true},      // a short step from the ramp's start
                  row{0.5e-9, 30.5e-9, true},    // 1.67 times as steep
                  row{15.5e-9, 30.5e-9, false},  // the next step, at most 30 ns, falls short of the crossing
                  row{0.5e-9, tedge, false},     // the step to the ramp's end passes the crossing
                  row{0.5e-9, 65e-9, false},     // would cross more than five times as steep
                  row{0.0, 48e-9, false},        // the ramp has not moved at the accepted point
                  row{80e-9, 100e-9, false}}) {  // past the crossing
        gate_ramps after = hold_short_of_crossing(ramps, r.t_before, r.t_now, tedge);
        EXPECT_EQ(after[2].end, ramps[2].end);
        if (!r.holds) {
            EXPECT_EQ(after[1].start, ramps[1].start) << "t_now = " << r.t_now;
            continue;
        }
        const korvi_gate_ramp& h = after[1];
        EXPECT_EQ(ramp_level(h, r.t_now), ramp_level(ramps[1], r.t_before)) << "the gate stands still";
        // The stored waveform, straight from the present point to the held ramp's end, crosses 7.5 V at 75 ns.
        EXPECT_NEAR(h.start + (7.5 - h.from) / (h.to - h.from) * (h.end - h.start), 75e-9, 1e-18);
        EXPECT_NEAR(next_ramp_end(after, r.t_now), h.end, 1e-18) << "the held ramp ends on a point";
        gate_ramps again = hold_short_of_crossing(after, r.t_now, r.t_now + 1e-9, tedge);
        EXPECT_EQ(again[1].start, h.start) << "a held ramp is not held again";
    }
}

}  // namespace
}  // namespace korvi_ngspice
