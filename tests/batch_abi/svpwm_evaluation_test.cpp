// svpwm's evaluation routines through the loaded library: what each kind writes, where the cursors
// end, and what stays untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "control_law.hpp"
#include "support/library_batch.hpp"
#include "support/svpwm_frames.hpp"

namespace korvi_test {
namespace {

// One group of `count` instances with equal parameters. Neighbouring groups in these tests differ
// in vout_mag, so that the batch keeps them as separate runs.
struct svpwm_run {
    double vout_mag, pwm_freq, dead_time;
    uint32_t count;
};

// What one member must write, from the control law applied to its inputs.
struct expected_member {
    // Branch values, their lambda-derivatives and the outputs of one member: six, six and eighteen
    // doubles.
    double f[6], g[6], out[18];
};

// Applies the law to a single member. The law takes terminal differences, so the terminals are
// subtracted in pairs first: 0 to 7 give four inputs, 20 and 21 a fifth, and 8 to 19 are the six
// gate pairs used below.
expected_member expected(const svpwm_member& m, const svpwm_run& run) {
    const auto& v = m.v;
    const korvi::svpwm_law_results r = korvi::evaluate_svpwm_law(
        {v[0] - v[1], v[2] - v[3], v[4] - v[5], v[6] - v[7], v[20] - v[21], run.vout_mag, run.pwm_freq, run.dead_time});
    expected_member e{};
    for (int k = 0; k < 6; ++k) {
        // The branch value is 0 when the gate's terminals differ by lambda times the gate level.
        // For k = 0 the terminals are v[8] and v[9], for k = 5 v[18] and v[19]. Results are
        // compared exactly, so regrouping this sum could change the rounding and fail the tests.
        e.f[k] = r.gate[k] * m.lambda + (v[9 + 2 * k] - v[8 + 2 * k]);
        e.g[k] = r.gate[k];
    }
    // The order is the routine's output order. Thresholds 0, 2 and 4 sit in slots 3 to 5, while 1,
    // 3 and 5 come last in 15 to 17. The output test also addresses slot 8, the sector, and slot
    // 14, the period, by number.
    const double out[18] = {0.0,     m.time,          0.0,      r.threshold[0], r.threshold[2], r.threshold[4],
                            r.alpha, r.beta,          r.sector, r.ta,           r.tb,           r.t0,
                            r.mag,   r.angle_degrees, r.period, r.threshold[1], r.threshold[3], r.threshold[5]};
    std::memcpy(e.out, out, sizeof out);
    return e;
}

// Where each cursor ended (stamps 0 to 6, then the outputs) after one evaluation of `kind`.
template <class Frame>
void expect_moved(const Frame& frame, const std::vector<long>& moved, uint32_t kind) {
    // Only the cursors listed are checked. The single-point tests pass eight entries, the last for
    // the outputs; the multi-point tests pass seven and leave the outputs out.
    for (uint32_t k = 0; k < moved.size(); ++k)
        EXPECT_EQ(frame.moved(k), moved[k]) << "kind " << kind << " cursor " << k;
}

const svpwm_run worked_parameters{15.0, 1000.0, 1e-6, 1};

// Three references 120 degrees apart, about 0.866, 0 and -0.866, on a bus of 2 with the carrier at
// 0.6. The gate terminals are level, so with lambda 1 each branch value equals its gate level.
svpwm_member worked_example(double lambda = 1.0) {
    const double degree = std::acos(-1.0) / 180.0;
    return svpwm_inputs(std::cos(30 * degree), std::cos(-90 * degree), std::cos(150 * degree), 2.0, 0.6, lambda);
}

// Tests build the batch with make_runs and then hand frames to its routines. run_of[m] holds the
// parameters of member m, in step with the inputs of a frame, so make_runs may run once per test:
// a second call would append to both the batch and the list.
class SvpwmEvaluation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(svpwm.handle, nullptr); }

    // Commits the runs in order and breaks the batch down; member parameters in traversal order.
    void make_runs(const std::vector<svpwm_run>& runs) {
        const uint32_t model = svpwm.batch.add_model();
        for (const auto& run : runs)
            for (uint32_t i = 0; i < run.count; ++i) {
                // Runs are committed one after the other, so instance ids follow the members'
                // order. The output test counts on this when it requests ids 0, 1 and 4 and looks
                // up members 0, 1 and 4.
                svpwm.batch.add_instance(
                    model, {{"vout_mag", run.vout_mag}, {"pwm_freq", run.pwm_freq}, {"dead_time_igbt", run.dead_time}});
                // One entry per instance, not per run: counts of 4, 1 and 6 give eleven entries,
                // and entry 4 holds the second run's parameters.
                run_of.push_back(run);
            }
        svpwm.batch.break_down();
    }

    korvi_routine routine(uint32_t kind) { return svpwm.batch.routine(kind); }

    // The single-point full or right-hand-side values of every member against the law.
    void expect_single_point(const svpwm_single_point& frame, const std::vector<svpwm_member>& inputs,
                             bool derivatives) {
        // Compares with exact equality, member by member. Member m starts at entry 6 * m, so
        // member 4 starts at 24. Pass false for `derivatives` with the right-hand-side kinds,
        // which leave stamp 2 unwritten.
        for (uint32_t m = 0; m < inputs.size(); ++m) {
            const expected_member e = expected(inputs[m], run_of[m]);
            for (uint32_t k = 0; k < 6; ++k) {
                EXPECT_EQ(frame.stamps[0][6 * m + k], e.f[k]) << "member " << m << " f" << k + 1;
                if (derivatives) {
                    EXPECT_EQ(frame.stamps[2][6 * m + k], e.g[k]) << "member " << m << " g" << k + 1;
                }
            }
        }
    }

    library_batch svpwm{"svpwm"};
    std::vector<svpwm_run> run_of;
};

// The single-point kinds that write branch values, lambda-derivatives and node derivatives: stamps
// 0, 2 and 3. Kinds 1 and 3 are tested for branch values alone.
constexpr uint32_t full_kinds[] = {0, 2, 4, 5};

TEST_F(SvpwmEvaluation, WorkedExampleDrivesTheGateSources) {
    make_runs({worked_parameters});
    for (uint32_t kind : full_kinds) {
        svpwm_single_point frame({worked_example()});
        frame.evaluate(routine(kind), svpwm.handle);
        // The gates come in pairs with one of the two on: 15 and 0, 15 and 0, 0 and 15. One array
        // serves both checks because lambda is 1 and the terminals are level.
        const double gates[6] = {15, 0, 15, 0, 0, 15};
        for (uint32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(frame.stamps[0][k], gates[k]) << "kind " << kind << " f" << k + 1;
            EXPECT_EQ(frame.stamps[2][k], gates[k]) << "kind " << kind << " g" << k + 1;
        }
    }
}

TEST_F(SvpwmEvaluation, FullRoutinesFollowTheLawForEveryMember) {
    make_runs({{10, 1000, 1e-6, 4}, {12, 2500, 4e-5, 1}, {1, 1000, 0.001, 6}});
    // The number of inputs must match the instances made above, 4 + 1 + 6, because the routine
    // walks all members of the batch and the frame is sized from the inputs.
    auto inputs = svpwm_varied_members(11);
    // With lambda 0 the branch values are the gate terminal differences alone.
    inputs[2].lambda = 0.0;
    // Members 0 to 3 form the first run, 4 the second and 5 to 10 the third, so the two members
    // with lambda 0 lie in different runs.
    inputs[9].lambda = 0.0;
    for (uint32_t kind : full_kinds) {
        // A new frame for each kind brings the cursors back to the start and keeps one kind's
        // results from passing as the next one's.
        svpwm_single_point frame(inputs);
        frame.evaluate(routine(kind), svpwm.handle);
        expect_single_point(frame, inputs, true);
        for (uint32_t m : {2u, 9u})
            for (uint32_t k = 0; k < 6; ++k)
                EXPECT_EQ(frame.stamps[0][6 * m + k], inputs[m].v[9 + 2 * k] - inputs[m].v[8 + 2 * k]);
        // Row by row: eight zeros, -1, +1, two zeros, whatever the inputs.
        for (uint32_t m = 0; m < inputs.size(); ++m)
            for (uint32_t k = 0; k < 6; ++k)
                for (uint32_t c = 0; c < 12; ++c)
                    EXPECT_EQ(frame.stamps[3][72 * m + 12 * k + c], c == 8 ? -1.0 : (c == 9 ? 1.0 : 0.0))
                        << "kind " << kind << " member " << m << " row " << k << " column " << c;
    }
}

TEST_F(SvpwmEvaluation, RightHandSideRoutinesWriteTheBranchValuesOnly) {
    make_runs({{10, 1000, 1e-6, 2}, {3, 4000, 2e-6, 3}});
    const auto inputs = svpwm_varied_members(5);
    for (uint32_t kind : {KORVI_EVAL_NO_DIFF_T_RHS, KORVI_EVAL_SINGLE_TIME_DOMAIN_RHS}) {
        svpwm_single_point frame(inputs);
        frame.evaluate(routine(kind), svpwm.handle);
        expect_single_point(frame, inputs, false);
        // Five members with six branch values each move the first cursor by 30. The derivative
        // cursors have to stay where they were, not just their arrays.
        expect_moved(frame, {30, 0, 0, 0, 0, 0, 0, 0}, kind);
    }
}

// `runs` lists the members of each run, and the other fields say how far three cursors must move:
// 6, 6 and 72 entries per member, the 72 being six rows of twelve columns.
struct cursor_case {
    std::vector<uint32_t> runs;
    long values, lambda_derivatives, node_derivatives;
};

TEST_F(SvpwmEvaluation, CursorsAdvanceByTheMembersOfEveryRun) {
    // Three members give 18, 18 and 216, and runs of 2 and 3 give 30, 30 and 360. The empty list
    // makes a model entry without instances, which must move nothing.
    const cursor_case cases[] = {{{3}, 18, 18, 216}, {{2, 3}, 30, 30, 360}, {{}, 0, 0, 0}};
    for (const auto& c : cases) {
        // A batch of its own for each case, since the instances of the case before would otherwise
        // still count.
        library_batch fresh("svpwm");
        const uint32_t model = fresh.batch.add_model();
        // vout_mag is 1 in the first run and 2 in the second; with equal values the two would
        // merge into one run.
        for (uint32_t r = 0; r < c.runs.size(); ++r)
            for (uint32_t i = 0; i < c.runs[r]; ++i) fresh.batch.add_instance(model, {{"vout_mag", 1.0 + r}});
        fresh.batch.break_down();
        const auto inputs = svpwm_varied_members(fresh.batch.num_instances());
        for (uint32_t kind : full_kinds) {
            svpwm_single_point frame(inputs);
            frame.evaluate(fresh.batch.routine(kind), fresh.handle);
            expect_moved(frame, {c.values, 0, c.lambda_derivatives, c.node_derivatives, 0, 0, 0, 0}, kind);
            // The last entry of each stamp array is a guard behind the members' results. The
            // cursors' end positions alone would not reveal a write past them.
            for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k) EXPECT_EQ(frame.stamps[k].back(), untouched);
        }
    }
}

// A batch without model entries, the jn kinds and the kinds svpwm does not serve touch nothing.
TEST_F(SvpwmEvaluation, SomeRoutinesLeaveEveryHostArrayAlone) {
    for (uint32_t kind : {KORVI_EVAL_OP_NO_DIFF_T, KORVI_EVAL_SINGLE_TIME_DOMAIN, KORVI_EVAL_NO_DIFF_T_OUTPUT}) {
        svpwm_single_point frame(std::vector<svpwm_member>{});
        // No model has been added yet, so the whole frame, cursors included, has to come back byte
        // for byte.
        const korvi_evaluation_frame before = frame.frame;
        frame.evaluate(routine(kind), svpwm.handle);
        EXPECT_EQ(std::memcmp(&before, &frame.frame, sizeof before), 0) << "no model entries, kind " << kind;
    }
    make_runs({{10, 1000, 1e-6, 2}, {3, 4000, 2e-6, 1}});
    // With a request in place there is a member whose outputs could be written, so unchanged
    // outputs do not merely follow from an empty request list.
    svpwm.batch.request_output(0);
    const auto inputs = svpwm_varied_members(3);
    for (uint32_t kind : {7u, 8u, 9u, 11u, 12u, 15u}) {
        svpwm_single_point frame(inputs);
        // The byte comparison of the two frames needs the copy to hold the same pointer values as
        // the original. A copy constructor that pointed the cursors at the copy's own arrays would
        // make it fail.
        const svpwm_single_point pristine = frame;
        frame.evaluate(routine(kind), svpwm.handle);
        EXPECT_EQ(std::memcmp(&pristine.frame, &frame.frame, sizeof frame.frame), 0) << kind;
        for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k) EXPECT_EQ(frame.stamps[k], pristine.stamps[k]) << kind;
        EXPECT_EQ(frame.outputs, pristine.outputs) << kind;
    }
    std::vector<std::vector<svpwm_member>> points_of;
    for (const auto& member : inputs) points_of.push_back({member, member});
    svpwm_multi_point frame(points_of, 2);
    const svpwm_multi_point pristine = frame;
    frame.evaluate(routine(KORVI_EVAL_MULTIPLE_JN), svpwm.handle);
    EXPECT_EQ(std::memcmp(&pristine.frame, &frame.frame, sizeof frame.frame), 0);
    for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k) EXPECT_EQ(frame.values[k], pristine.values[k]);
}

TEST_F(SvpwmEvaluation, MultiPointRoutineEvaluatesEveryPoint) {
    make_runs({{10, 1000, 1e-6, 2}, {3, 4000, 2e-6, 3}});
    const uint32_t points = 3;
    std::vector<std::vector<svpwm_member>> points_of(5);
    std::vector<std::vector<svpwm_member>> at_point;
    // The same inputs in two orders: at_point[p][m] serves the expected values, points_of[m][p] is
    // what the frame takes.
    for (uint32_t p = 0; p < points; ++p) {
        at_point.push_back(svpwm_varied_members(5, 0.4 * p));
        // Point p gets lambda 0 at member p, so lambda changes between the points of one member.
        // This has to come before the copy into points_of on the next line, or frame and
        // expectation would disagree.
        at_point.back()[p].lambda = 0.0;
        for (uint32_t m = 0; m < 5; ++m) points_of[m].push_back(at_point[p][m]);
    }
    svpwm_multi_point frame(points_of, points);
    frame.evaluate(routine(KORVI_EVAL_MULTIPLE_TIME_DOMAIN), svpwm.handle);
    // The movement has no factor for the points: five members give 30, 30 and 360 whether a row
    // holds three points or, as at the end of this test, none.
    const std::vector<long> moved{30, 0, 30, 360, 0, 0, 0};
    expect_moved(frame, moved, KORVI_EVAL_MULTIPLE_TIME_DOMAIN);
    for (uint32_t p = 0; p < points; ++p)
        for (uint32_t m = 0; m < 5; ++m) {
            const expected_member e = expected(at_point[p][m], run_of[m]);
            for (uint32_t k = 0; k < 6; ++k) {
                const uint32_t row = 6 * m + k;
                EXPECT_EQ(frame.at(KORVI_STAMP_VALUES, row, p), e.f[k]) << "point " << p << " member " << m;
                EXPECT_EQ(frame.at(KORVI_STAMP_UNKNOWN_DERIVATIVES, row, p), e.g[k])
                    << "point " << p << " member " << m;
                for (uint32_t c = 0; c < 12; ++c)
                    EXPECT_EQ(frame.at(KORVI_STAMP_NODE_DERIVATIVES, 72 * m + 12 * k + c, p),
                              c == 8 ? -1.0 : (c == 9 ? 1.0 : 0.0));
            }
        }
    // Rows 0 to 29 belong to the five members, so row 30 is the first one behind them.
    for (uint32_t p = 0; p < points; ++p) EXPECT_EQ(frame.at(KORVI_STAMP_VALUES, 30, p), untouched);

    // No points: nothing is written, yet the cursors pass every member.
    svpwm_multi_point empty(std::vector<std::vector<svpwm_member>>(5), 0);
    empty.evaluate(routine(KORVI_EVAL_MULTIPLE_TIME_DOMAIN), svpwm.handle);
    expect_moved(empty, moved, KORVI_EVAL_MULTIPLE_TIME_DOMAIN);
}

TEST_F(SvpwmEvaluation, OutputsOnlyForRequestedMembers) {
    make_runs({{10, 1000, 1e-6, 3}, {3, 4000, 2e-6, 2}});
    const auto inputs = svpwm_varied_members(5);
    for (uint32_t kind : {KORVI_EVAL_NO_DIFF_T_OUTPUT, KORVI_EVAL_TIME_DOMAIN_OUTPUT}) {
        // Without requests the output kinds must not advance the outputs cursor, although five
        // members are evaluated.
        svpwm_single_point frame(inputs);
        frame.evaluate(routine(kind), svpwm.handle);
        EXPECT_EQ(frame.moved(outputs_cursor), 0) << "no requests, kind " << kind;
    }
    ASSERT_EQ(svpwm.batch.request_output(1), 1u);  // member 1 of run 0
    for (uint32_t kind : {KORVI_EVAL_NO_DIFF_T_OUTPUT, KORVI_EVAL_TIME_DOMAIN_OUTPUT}) {
        svpwm_single_point frame(inputs);
        frame.evaluate(routine(kind), svpwm.handle);
        // One requested member out of five gives one block of 18. Blocks are packed, with no gap
        // for the members that were not requested.
        ASSERT_EQ(frame.moved(outputs_cursor), 18) << kind;
        const expected_member e = expected(inputs[1], run_of[1]);
        for (uint32_t i = 0; i < 18; ++i) EXPECT_EQ(frame.outputs[i], e.out[i]) << "kind " << kind << " output " << i;
        EXPECT_EQ(frame.outputs[0], 0.0);
        EXPECT_EQ(frame.outputs[1], inputs[1].time);
        EXPECT_EQ(frame.outputs[2], 0.0);
        EXPECT_EQ(frame.outputs[18], untouched);
        for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k) EXPECT_EQ(frame.moved(k), 0);
    }
    // Requests of both runs come out in traversal order.
    ASSERT_EQ(svpwm.batch.request_output(4), 1u);
    // The requests came in the order 1, 4, 0, but the blocks must appear as 0, 1, 4, which makes
    // 54 outputs.
    ASSERT_EQ(svpwm.batch.request_output(0), 1u);
    svpwm_single_point frame(inputs);
    frame.evaluate(routine(KORVI_EVAL_NO_DIFF_T_OUTPUT), svpwm.handle);
    ASSERT_EQ(frame.moved(outputs_cursor), 54);
    const uint32_t members[3] = {0, 1, 4};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(frame.outputs[18 * i + 8], expected(inputs[members[i]], run_of[members[i]]).out[8]);
    // Entry 50 is the period in the third block. 1/4000 shows that this block took its parameters
    // from the second run, where member 4 lives.
    EXPECT_EQ(frame.outputs[18 * 2 + 14], 1.0 / 4000);
}

// Every kind that writes gives finite values over zero, negative and tiny buses, zero and huge
// references and the carrier at exactly 0 and 1; with no positive bus every gate is off, so each
// branch value is the gate terminals' difference and each lambda-derivative 0.
TEST_F(SvpwmEvaluation, EveryKindIsFiniteAndNoPositiveBusTurnsTheGatesOff) {
    // Two runs of one member each, so the two members of a pair are evaluated with different
    // parameters.
    make_runs({{15, 1000, 1e-6, 1}, {1, 2e4, 0.0, 1}});
    // The loops below make 6 * 4 * 2 * 2 * 2 = 192 members. The offset varies fastest, so
    // neighbours differ in the offset alone.
    std::vector<svpwm_member> inputs;
    for (const double vdc : {0.0, -0.0, -600.0, 4.9e-324, 2.0, 1e300})
        for (const double reference : {0.0, 1.0, 1e200, -1e300})
            for (const double vtr : {0.0, 1.0})
                for (const double lambda : {0.0, 1.0})
                    for (const double offset : {0.0, 1e3}) {
                        inputs.push_back(
                            svpwm_inputs(reference, -0.5 * reference, -0.5 * reference, vdc, vtr, lambda, offset));
                        // In the worked example svpwm_inputs leaves the terminals of a gate level,
                        // which would make an off gate's branch value a plain 0. Moving one
                        // terminal gives the check a real difference to find.
                        inputs.back().v[8] = 0.25;  // t1 above t1n
                    }
    // Taken from the terminals, as the law takes it, not from the vdc above, because a bus as
    // small as 4.9e-324 is lost when added to 1e3. The negated comparison also counts a NaN bus as
    // off.
    const auto bus_off = [&](const svpwm_member& m) { return !(m.v[6] - m.v[7] > 0.0); };
    // Works for both frame types because the caller passes functions of member and gate. A null
    // gate_of skips the derivatives for kinds that write none. A failed ASSERT here returns from
    // the lambda alone, so the loops around the call go on.
    const auto check_branches = [&](const auto& value_of, const auto& gate_of, const std::vector<svpwm_member>& in,
                                    uint32_t kind) {
        for (uint32_t m = 0; m < in.size(); ++m)
            for (uint32_t k = 0; k < 6; ++k) {
                const double f = value_of(m, k);
                ASSERT_TRUE(std::isfinite(f)) << "kind " << kind << " member " << m << " f" << k + 1;
                if (bus_off(in[m])) {
                    ASSERT_EQ(f, in[m].v[9 + 2 * k] - in[m].v[8 + 2 * k]) << "kind " << kind;
                }
                if (gate_of == nullptr) continue;
                const double g = (*gate_of)(m, k);
                ASSERT_TRUE(std::isfinite(g)) << "kind " << kind << " member " << m;
                if (bus_off(in[m])) {
                    ASSERT_EQ(g, 0.0) << "kind " << kind << " member " << m;
                }
            }
    };
    // The members go through the batch in pairs, one per run.
    for (size_t first = 0; first + 2 <= inputs.size(); first += 2) {
        const std::vector<svpwm_member> pair(inputs.begin() + first, inputs.begin() + first + 2);
        for (uint32_t kind : {0u, 1u, 2u, 3u, 4u, 5u}) {
            svpwm_single_point frame(pair);
            frame.evaluate(routine(kind), svpwm.handle);
            const auto value = [&](uint32_t m, uint32_t k) { return frame.stamps[0][6 * m + k]; };
            const std::function<double(uint32_t, uint32_t)> gate = [&](uint32_t m, uint32_t k) {
                return frame.stamps[2][6 * m + k];
            };
            check_branches(value, kind == 1 || kind == 3 ? nullptr : &gate, pair, kind);
            // Two members with 72 node derivatives each make the 144 entries. Kinds 1 and 3 do not
            // write them.
            if (kind != 1 && kind != 3)
                for (uint32_t e = 0; e < 144; ++e) {
                    ASSERT_TRUE(std::isfinite(frame.stamps[3][e])) << kind;
                }
        }
        // The second member gets the two points in reverse, so each run also meets the inputs that
        // the single-point frame gave to the other run.
        svpwm_multi_point multi({{pair[0], pair[1]}, {pair[1], pair[0]}}, 2);
        multi.evaluate(routine(KORVI_EVAL_MULTIPLE_TIME_DOMAIN), svpwm.handle);
        for (uint32_t p = 0; p < 2; ++p) {
            // At point 0 the members hold pair[0] and pair[1], at point 1 pair[1] and pair[0].
            const std::vector<svpwm_member> at{pair[p], pair[1 - p]};
            const auto value = [&](uint32_t m, uint32_t k) { return multi.at(KORVI_STAMP_VALUES, 6 * m + k, p); };
            const std::function<double(uint32_t, uint32_t)> gate = [&](uint32_t m, uint32_t k) {
                return multi.at(KORVI_STAMP_UNKNOWN_DERIVATIVES, 6 * m + k, p);
            };
            check_branches(value, &gate, at, KORVI_EVAL_MULTIPLE_TIME_DOMAIN);
            for (uint32_t e = 0; e < 144; ++e) ASSERT_TRUE(std::isfinite(multi.at(KORVI_STAMP_NODE_DERIVATIVES, e, p)));
        }
    }
    // Both members are requested, so each of the 192 inputs produces outputs, 36 values per pair.
    ASSERT_EQ(svpwm.batch.request_output(0), 1u);
    ASSERT_EQ(svpwm.batch.request_output(1), 1u);
    for (uint32_t kind : {KORVI_EVAL_NO_DIFF_T_OUTPUT, KORVI_EVAL_TIME_DOMAIN_OUTPUT}) {
        for (size_t first = 0; first + 2 <= inputs.size(); first += 2) {
            svpwm_single_point frame({inputs[first], inputs[first + 1]});
            frame.evaluate(routine(kind), svpwm.handle);
            ASSERT_EQ(frame.moved(outputs_cursor), 36);
            // The failure message maps i back to the list: i = 20 is output 2 of member first + 1.
            for (uint32_t i = 0; i < 36; ++i)
                ASSERT_TRUE(std::isfinite(frame.outputs[i]))
                    << "kind " << kind << " member " << first + i / 18 << " output " << i % 18;
        }
    }
}

// The law runs blocks of eight members (or points) side by side, the last block padded: each member's
// values must be the law's bits wherever it stands and however many members or points there are,
// one to nine. The members include a zero bus, a NaN reference and a huge one.
TEST_F(SvpwmEvaluation, MembersGiveTheLawsBitsAtEveryPositionAndBatchSize) {
    // Six ordinary members and three special ones make nine, enough to fill a block of eight and
    // start a second.
    std::vector<svpwm_member> pool = svpwm_varied_members(6);
    pool.push_back(svpwm_inputs(0.3, -0.2, -0.1, 0.0, 0.5));
    // ASSERT_EQ fails when NaN meets NaN, so the check below also requires ordinary branch values
    // for this NaN reference.
    pool.push_back(svpwm_inputs(std::nan(""), 0.1, -0.1, 2.0, 0.5));
    pool.push_back(svpwm_inputs(1e300, -1e300, 0.0, 2.0, 0.5, 0.5));
    for (uint32_t count = 1; count <= pool.size(); ++count) {
        SCOPED_TRACE(testing::Message() << count << " members");
        library_batch fresh("svpwm");
        const uint32_t model = fresh.batch.add_model();
        const svpwm_run run{15.0, 1000.0, 1e-6, count};
        for (uint32_t i = 0; i < count; ++i)
            fresh.batch.add_instance(
                model, {{"vout_mag", run.vout_mag}, {"pwm_freq", run.pwm_freq}, {"dead_time_igbt", run.dead_time}});
        fresh.batch.break_down();
        // Every pool member once at each position: the inputs rotate through the batch.
        for (uint32_t shift = 0; shift < pool.size(); ++shift) {
            std::vector<svpwm_member> inputs;
            // With three members and shift 8 the batch holds pool entries 8, 0 and 1. Over all
            // nine shifts each entry visits each position.
            for (uint32_t m = 0; m < count; ++m) inputs.push_back(pool[(m + shift) % pool.size()]);
            for (uint32_t kind : {KORVI_EVAL_OP_NO_DIFF_T, KORVI_EVAL_NO_DIFF_T_RHS}) {
                svpwm_single_point frame(inputs);
                frame.evaluate(fresh.batch.routine(kind), fresh.handle);
                for (uint32_t m = 0; m < count; ++m)
                    for (uint32_t k = 0; k < 6; ++k)
                        ASSERT_EQ(frame.stamps[0][6 * m + k], expected(inputs[m], run).f[k])
                            << "kind " << kind << " shift " << shift << " member " << m;
            }
            // The same inputs as the points of each member.
            svpwm_multi_point multi(std::vector<std::vector<svpwm_member>>(count, inputs), count);
            // All members share one list of points and one set of parameters, so the expected
            // value depends on the point and not on the member.
            multi.evaluate(fresh.batch.routine(KORVI_EVAL_MULTIPLE_TIME_DOMAIN), fresh.handle);
            for (uint32_t m = 0; m < count; ++m)
                for (uint32_t p = 0; p < count; ++p)
                    for (uint32_t k = 0; k < 6; ++k)
                        ASSERT_EQ(multi.at(KORVI_STAMP_VALUES, 6 * m + k, p), expected(inputs[p], run).f[k])
                            << "shift " << shift << " member " << m << " point " << p;
        }
    }
}

// The multi-point routine holds a member's points a pass at a time: whole passes only, and several
// passes with a short last one, give every point the law's bits in all three stamps.
TEST_F(SvpwmEvaluation, MultiPointFollowsTheLawAcrossPasses) {
    make_runs({{10, 1000, 1e-6, 2}, {3, 4000, 2e-6, 1}});
    // 64 is a whole number of passes for a pass length of any power of two up to 64. 131 is prime,
    // so any of those lengths above 1 leaves a short last pass.
    for (uint32_t points : {64u, 131u}) {
        std::vector<std::vector<svpwm_member>> points_of(3);
        for (uint32_t p = 0; p < points; ++p) {
            const auto at_point = svpwm_varied_members(3, 0.37 * p);
            for (uint32_t m = 0; m < 3; ++m) points_of[m].push_back(at_point[m]);
        }
        svpwm_multi_point frame(points_of, points);
        frame.evaluate(routine(KORVI_EVAL_MULTIPLE_TIME_DOMAIN), svpwm.handle);
        for (uint32_t m = 0; m < 3; ++m)
            for (uint32_t p = 0; p < points; ++p) {
                const expected_member e = expected(points_of[m][p], run_of[m]);
                for (uint32_t k = 0; k < 6; ++k) {
                    const uint32_t row = 6 * m + k;
                    ASSERT_EQ(frame.at(KORVI_STAMP_VALUES, row, p), e.f[k])
                        << points << " points, m " << m << " p " << p;
                    ASSERT_EQ(frame.at(KORVI_STAMP_UNKNOWN_DERIVATIVES, row, p), e.g[k]) << "m " << m << " p " << p;
                    for (uint32_t c = 0; c < 12; ++c)
                        ASSERT_EQ(frame.at(KORVI_STAMP_NODE_DERIVATIVES, 72 * m + 12 * k + c, p),
                                  c == 8 ? -1.0 : (c == 9 ? 1.0 : 0.0))
                            << "m " << m << " p " << p;
                }
            }
        // Three members fill rows 0 to 17, so row 18 must still hold its marker.
        EXPECT_EQ(frame.at(KORVI_STAMP_VALUES, 18, 0), untouched);
    }
}

// A large evaluation bypasses the cache with other stores, a member's arrays whole: the same bits,
// on arrays that start 8 or 16 bytes into a line (an odd number of points), with lambda negative,
// zero and NaN so that the node derivatives' lambda * 0 carries its sign and its NaN.
TEST_F(SvpwmEvaluation, LargeMultiPointEvaluationsGiveTheSameBits) {
    make_runs({{10, 1000, 1e-6, 2}, {3, 4000, 2e-6, 1}});
    // The 84 results are 6 branch values, 6 lambda-derivatives and 72 node derivatives, at 8 bytes
    // each. 9001 points make 18,146,016 bytes against 16,777,216 in 16 MiB; with 8322 points or
    // fewer the test would fall below that size.
    const uint32_t points = 9001;  // 3 members x 9001 points x 84 results: past 16 MiB
    std::vector<std::vector<svpwm_member>> points_of(3);
    const double lambdas[] = {1.0, -0.5, 0.0, std::nan("")};
    for (uint32_t p = 0; p < points; ++p) {
        auto at_point = svpwm_varied_members(3, 0.37 * p);
        for (uint32_t m = 0; m < 3; ++m) {
            // Lambda changes from point to point and from member to member: member 1 at point 2
            // takes entry 3, the NaN. It is set before the copy, so the expected values see it
            // too.
            at_point[m].lambda = lambdas[(p + m) % 4];
            points_of[m].push_back(at_point[m]);
        }
    }
    svpwm_multi_point frame(points_of, points);
    frame.evaluate(routine(KORVI_EVAL_MULTIPLE_TIME_DOMAIN), svpwm.handle);
    // Equality would not do here: it calls 0.0 and -0.0 equal and a NaN unequal to itself.
    // Comparing the bytes tells the zeros apart and accepts the same NaN.
    const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (uint32_t m = 0; m < 3; ++m)
        for (uint32_t p = 0; p < points; ++p) {
            const expected_member e = expected(points_of[m][p], run_of[m]);
            // The expected value for the ten columns other than 8 and 9. Lambda 1 and 0 give 0.0,
            // -0.5 gives -0.0 and NaN gives NaN.
            const double flat = points_of[m][p].lambda * 0.0;
            for (uint32_t k = 0; k < 6; ++k) {
                const uint32_t row = 6 * m + k;
                ASSERT_TRUE(same_bits(frame.at(KORVI_STAMP_VALUES, row, p), e.f[k])) << "m " << m << " p " << p;
                ASSERT_TRUE(same_bits(frame.at(KORVI_STAMP_UNKNOWN_DERIVATIVES, row, p), e.g[k]))
                    << "m " << m << " p " << p;
                // Columns 8 and 9 must be exactly -1 and 1 even when lambda is NaN; the other
                // columns follow lambda.
                for (uint32_t c = 0; c < 12; ++c)
                    ASSERT_TRUE(same_bits(frame.at(KORVI_STAMP_NODE_DERIVATIVES, 72 * m + 12 * k + c, p),
                                          c == 8 ? -1.0 : (c == 9 ? 1.0 : flat)))
                        << "m " << m << " p " << p << " column " << c;
            }
        }
    // Row 18 of the values and row 216, which is 3 * 72, of the node derivatives are the first
    // behind the three members. All their points are checked, since a store that ran too far could
    // hit any of them.
    for (uint32_t p = 0; p < points; ++p) {
        ASSERT_EQ(frame.at(KORVI_STAMP_VALUES, 18, p), untouched);
        ASSERT_EQ(frame.at(KORVI_STAMP_NODE_DERIVATIVES, 216, p), untouched);
    }
}

// The same for a large single-point evaluation: blocks of members streamed side by side, across runs
// and with a short last block.
TEST_F(SvpwmEvaluation, LargeSinglePointEvaluationsGiveTheSameBits) {
    // The results take 20,160,672 bytes. The first run has 8 * 1543 + 1 members and so ends one
    // member into a block of eight, and the total, 8 * 3750 + 1, leaves a single member for the
    // last block.
    make_runs({{10, 1000, 1e-6, 12345}, {3, 4000, 2e-6, 17656}});  // 30001 members x 84 results: past 16 MiB
    std::vector<svpwm_member> inputs = svpwm_varied_members(30001);
    const double lambdas[] = {1.0, -0.5, 0.0, std::nan("")};
    // The cycle of four puts each lambda twice into a full block of eight, so ordinary, negative,
    // zero and NaN values are computed next to each other.
    for (uint32_t m = 0; m < inputs.size(); ++m) inputs[m].lambda = lambdas[m % 4];
    const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (uint32_t kind : full_kinds) {
        svpwm_single_point frame(inputs);
        frame.evaluate(routine(kind), svpwm.handle);
        for (uint32_t m = 0; m < inputs.size(); ++m) {
            const expected_member e = expected(inputs[m], run_of[m]);
            const double flat = inputs[m].lambda * 0.0;
            for (uint32_t k = 0; k < 6; ++k) {
                ASSERT_TRUE(same_bits(frame.stamps[0][6 * m + k], e.f[k])) << "kind " << kind << " member " << m;
                ASSERT_TRUE(same_bits(frame.stamps[2][6 * m + k], e.g[k])) << "kind " << kind << " member " << m;
                for (uint32_t c = 0; c < 12; ++c)
                    ASSERT_TRUE(same_bits(frame.stamps[3][72 * m + 12 * k + c], c == 8 ? -1.0 : (c == 9 ? 1.0 : flat)))
                        << "kind " << kind << " member " << m << " column " << c;
            }
        }
        // These are the three stamps that the full kinds write; the entry behind the last member
        // has to keep its marker in each.
        for (uint32_t k : {0u, 2u, 3u}) ASSERT_EQ(frame.stamps[k].back(), untouched) << "kind " << kind;
    }
}

// The streamed blocks write whole lines and hold each array's partial last line back for the next
// block: wherever the host's arrays start within a cache line, every member gets its bits and nothing
// around the arrays is written.
TEST_F(SvpwmEvaluation, LargeSinglePointEvaluationsGiveTheSameBitsAtEveryStartWithinALine) {
    make_runs({{10, 1000, 1e-6, 12345}, {3, 4000, 2e-6, 17651}});  // 29996 members: a last block of 4
    const std::vector<svpwm_member> inputs = svpwm_varied_members(29996);
    const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const uint32_t members = static_cast<uint32_t>(inputs.size());
    // A 64-byte line holds eight doubles, so shifts 1 to 7 together with the unshifted test above
    // cover the eight possible starts of an array of doubles.
    for (uint32_t shift = 1; shift < 8; ++shift) {
        svpwm_single_point frame(inputs);
        // Each stamp's array starts `shift` values further into its storage, which begins 16 bytes
        // into a line here (the allocator's header) or anywhere else: the starts differ by shift.
        for (uint32_t k : {0u, 2u, 3u}) {
            // Leaves `shift` markers in front of the results and one behind. With shift 3 and 6
            // values for each of 29996 members that is 3 + 179976 + 1 = 179980 entries.
            frame.stamps[k].assign(shift + svpwm_entries[k] * members + 1, untouched);
            // Has to follow the assign, which may move the vector's storage and leave an earlier
            // pointer dangling.
            frame.frame.stamp_cursor[k] = frame.stamps[k].data() + shift;
        }
        frame.evaluate(routine(0), svpwm.handle);
        for (uint32_t m = 0; m < members; ++m) {
            const expected_member e = expected(inputs[m], run_of[m]);
            const double flat = inputs[m].lambda * 0.0;
            for (uint32_t k = 0; k < 6; ++k) {
                // The results start behind the leading markers, so `shift` is added to each index
                // here and in the two stamps below.
                ASSERT_TRUE(same_bits(frame.stamps[0][shift + 6 * m + k], e.f[k]))
                    << "shift " << shift << " member " << m;
                ASSERT_TRUE(same_bits(frame.stamps[2][shift + 6 * m + k], e.g[k]))
                    << "shift " << shift << " member " << m;
                for (uint32_t c = 0; c < 12; ++c)
                    ASSERT_TRUE(
                        same_bits(frame.stamps[3][shift + 72 * m + 12 * k + c], c == 8 ? -1.0 : (c == 9 ? 1.0 : flat)))
                        << "shift " << shift << " member " << m << " column " << c;
            }
        }
        for (uint32_t k : {0u, 2u, 3u}) {
            // Writing whole lines could spill into the start of the first line, which these
            // markers in front of the results would show.
            for (uint32_t n = 0; n < shift; ++n) ASSERT_EQ(frame.stamps[k][n], untouched) << "shift " << shift;
            ASSERT_EQ(frame.stamps[k].back(), untouched) << "shift " << shift;
        }
    }
}

TEST_F(SvpwmEvaluation, ChooserRanksTheKinds) {
    const hook_table& c = library_hooks();
    // Each row gives two kinds and the answer expected. 13 wins over 14 and 4 over 5 in either
    // order, while between 0 and 2 the first one given is kept. For 5 with 7 and 7 with 15 the
    // answer is 16, which is neither of the two.
    const uint32_t cases[][3] = {{13, 14, 13}, {14, 13, 13}, {5, 4, 4}, {4, 5, 4},   {5, 7, 16},
                                 {14, 2, 2},   {0, 2, 0},    {2, 0, 2}, {7, 15, 16}, {6, 99, 6}};
    for (const auto& k : cases)
        EXPECT_EQ(c.preferred_evaluation_kind(svpwm.handle, k[0], k[1]), k[2]) << k[0] << "," << k[1];
}

TEST(IqEvaluation, OffersNoKind) {
    for (const char* name : {"cpm_iq_source", "psk_iq_source", "qam_iq_source"}) {
        library_batch iq(name);
        // Tries all 17 * 17 = 289 ordered pairs for each model, including pairs of the same kind.
        for (uint32_t a = 0; a <= 16; ++a)
            for (uint32_t b = 0; b <= 16; ++b)
                EXPECT_EQ(library_hooks().preferred_evaluation_kind(iq.handle, a, b), KORVI_EVAL_NONE);
        for (uint32_t kind = 0; kind < 16; ++kind) {
            svpwm_single_point frame(std::vector<svpwm_member>{});
            // The batch has no model entries and the frame no members, so the check is on the
            // frame itself: running any of the 16 kinds must leave its bytes as they were.
            const korvi_evaluation_frame before = frame.frame;
            frame.evaluate(iq.batch.routine(kind), iq.handle);
            EXPECT_EQ(std::memcmp(&before, &frame.frame, sizeof before), 0) << name << " kind " << kind;
        }
    }
}

}  // namespace
}  // namespace korvi_test
