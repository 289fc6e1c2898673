// Evaluation machinery on the probe: the records bind the host's frame fields, routines walk the
// batch in traversal order, and each cursor ends where the host expects it.
#include <cstring>

#include "framework/probe_fixture.hpp"

namespace korvi_test {
namespace {

using korvi::multi_point_frame;
using korvi::single_point_frame;

// Kinds whose records no routine of this library fills: their bindings are checked directly.
TEST(EvaluationRecords, CopyFlagAndPointCountAndBindTheJnCursor) {
    korvi_evaluation_frame host{};
    // Values other than zero, so that a record that failed to copy the flag or the point count
    // would differ from the cleared frame.
    host.flag = 0x5A;
    host.point_count = 17;
    single_point_frame& single = korvi::single_point(&host);
    multi_point_frame& multi = korvi::multi_point(&host);

    const korvi::single_jn_evaluation jn(single);
    EXPECT_EQ(jn.flag, 0x5A);
    // Addresses are compared, not values: the record must refer to the frame's own cursor, because
    // a copy would advance without the host seeing it.
    EXPECT_EQ(&jn.jn_values, &single.stamp_cursor[6]);
    EXPECT_EQ(&jn.outputs, &single.outputs);
    const korvi::multiple_jn_evaluation jn_points(multi);
    EXPECT_EQ(&jn_points.jn_values, &multi.stamp_cursor[6]);
    EXPECT_EQ(jn_points.point_count, 17u);
    EXPECT_EQ(korvi::multiple_time_domain_evaluation(multi).point_count, 17u);
    // The flags are copied into the list as bytes, so the temporary records may end before the
    // loop reads them.
    for (uint8_t flag :
         {korvi::op_no_diff_t_evaluation(single).flag, korvi::no_diff_t_rhs_evaluation(single).flag,
          korvi::single_time_domain_rhs_evaluation(single).flag, korvi::multiple_time_domain_evaluation(multi).flag})
        EXPECT_EQ(flag, 0x5A);
    const korvi::time_domain_output_evaluation output(single);
    EXPECT_EQ(&output.outputs, &single.outputs);
}

class ProbeEvaluation : public probe_test {
protected:
    void evaluate(uint32_t kind, probe_frame& frame) { frame.evaluate(batch.routine(kind), batch.batch); }

    // Member m of the traversal has gain gains[m] and sees v(p) = voltages[m].
    void expect_stamp(const probe_frame& frame, uint32_t stamp, const std::vector<double>& gains,
                      const std::vector<double>& voltages, uint32_t first = 0) {
        // Entries of one member lie together and members follow in traversal order. With two
        // entries per member, entry 1 of member 3 is at first + 2 * 3 + 1. A nonzero first selects
        // a later block written to the same stamp.
        const uint32_t entries = probe_entries[stamp];
        for (uint32_t m = 0; m < gains.size(); ++m) {
            const double v = gains[m] * voltages[m] + frame.sources[m];
            for (uint32_t e = 0; e < entries; ++e)
                EXPECT_EQ(frame.stamps[stamp][first + entries * m + e], probe_value(v, stamp, e))
                    << "stamp " << stamp << " member " << m << " entry " << e;
        }
    }
};

TEST_F(ProbeEvaluation, RunsOfTwoAndThreeMoveEveryUsedCursorByFiveMembers) {
    add({1.0, 2.0, 2.0, 1.0, 2.0});
    batch.break_down();
    const std::vector<double> voltages{1, 2, 3, 4, 5};
    probe_frame frame(voltages);
    evaluate(KORVI_EVAL_SINGLE_TIME_DOMAIN, frame);
    // Commits with gains 1, 2, 2, 1, 2 form a run of two and a run of three, so the traversal sees
    // 1, 1, 2, 2, 2. Voltages belong to traversal positions, not to commit order.
    const std::vector<double> gains{1, 1, 2, 2, 2};
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(frame.moved(k), 5 * probe_entries[k]) << k;
        expect_stamp(frame, k, gains, voltages);
        // The slot right after the last written one still has its initial value, so the routine
        // wrote no further than its cursor moved.
        EXPECT_EQ(frame.stamps[k][frame.moved(k)], untouched) << k;
    }
    EXPECT_EQ(frame.moved(6), 0);
    EXPECT_EQ(frame.moved(outputs_cursor), 0);

    frame.rewind();
    evaluate(KORVI_EVAL_NO_DIFF_T, frame);
    // This kind moves cursors 0, 2 and 3 alone: five members with one, two and two entries give 5,
    // 10 and 10.
    const long moved[8] = {5, 0, 10, 10, 0, 0, 0, 0};
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(frame.moved(k), moved[k]) << k;
}

// Both parts of the pseudo-transient record advance the very same frame fields.
TEST_F(ProbeEvaluation, PseudoTransientPartsShareTheFrame) {
    add({3.0, 3.0});
    batch.break_down();
    const std::vector<double> voltages{1, 2};
    probe_frame frame(voltages);
    evaluate(KORVI_EVAL_PSEUDO_TRANSIENT, frame);
    // Two members move cursors 1, 4 and 5 once, by 2, 2 and 4. Cursors 0, 2 and 3 are used by both
    // parts, so they move twice as far: 4, 8 and 8 instead of 2, 4 and 4. The second block
    // therefore starts at 2 * probe_entries[k].
    const long moved[6] = {4, 2, 8, 8, 2, 4};
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(frame.moved(k), moved[k]) << k;
    for (uint32_t k : {0u, 2u, 3u}) {
        expect_stamp(frame, k, {3, 3}, voltages);
        expect_stamp(frame, k, {3, 3}, voltages, 2 * probe_entries[k]);
    }
}

TEST_F(ProbeEvaluation, EmptyAndPendingRunsAreNotEvaluated) {
    add({1.0, 1.0, 2.0});
    batch.break_down();
    // The delete empties the run with gain 2.0, and the instance with gain 4.0 stays pending
    // because no break-down follows. That leaves the two members of the first run.
    ASSERT_TRUE(batch.remove(2));
    add({4.0});
    const std::vector<double> voltages{1, 2};
    probe_frame frame(voltages);
    evaluate(KORVI_EVAL_NO_DIFF_T, frame);
    EXPECT_EQ(frame.moved(0), 2);
    expect_stamp(frame, 0, {1, 1}, voltages);
}

TEST_F(ProbeEvaluation, ModifyingOneMemberChangesItsWholeRun) {
    add({1.0, 1.0, 2.0});
    batch.break_down();
    ASSERT_EQ(batch.modify(1, {{"gain", 6.0}}), 1u);
    const std::vector<double> voltages{1, 2, 3};
    probe_frame frame(voltages);
    evaluate(KORVI_EVAL_NO_DIFF_T, frame);
    // Member 1 shares its run with member 0, so both now use gain 6, while the run with gain 2 is
    // untouched.
    expect_stamp(frame, 0, {6, 6, 2}, voltages);
}

TEST_F(ProbeEvaluation, UnservedKindAndEmptyBatchTouchNothing) {
    add({1.0, 1.0});
    batch.break_down();
    probe_batch empty;
    const std::vector<double> voltages{1, 2};
    const struct {
        void* batch;
        uint32_t kind;
    } cases[] = {{batch.batch, 7}, {batch.batch, 15}, {static_cast<korvi::device_batch_base*>(&empty), 4}};
    for (const auto& c : cases) {
        probe_frame frame(voltages);
        // A byte copy of the whole frame taken before the call shows a move of any cursor,
        // whichever field it is in.
        const korvi_evaluation_frame before = frame.frame;
        // The routine is called without a null check: a kind that is not served still has to
        // answer a callable routine that does nothing.
        in_process_hooks().evaluation_routine(c.batch, c.kind)(c.batch, &frame.frame, frame.indices.data());
        EXPECT_EQ(std::memcmp(&before, &frame.frame, sizeof before), 0) << c.kind;
        for (const auto& stamp : frame.stamps)
            for (double value : stamp) EXPECT_EQ(value, untouched);
    }
}

TEST_F(ProbeEvaluation, OutputsOnlyForRequestedMembers) {
    const auto ids = add({1.0, 1.0, 1.0, 2.0});
    batch.break_down();
    const std::vector<double> voltages{1, 2, 3, 4};
    probe_frame frame(voltages);
    const auto outputs_after = [&](auto&& change) {
        change();
        // Without the rewind the cursor would add up over the calls, and the result would no
        // longer be the movement of this one evaluation.
        frame.rewind();
        evaluate(KORVI_EVAL_NO_DIFF_T_OUTPUT, frame);
        return frame.moved(outputs_cursor);
    };
    EXPECT_EQ(outputs_after([] {}), 0);
    EXPECT_EQ(outputs_after([&] { EXPECT_EQ(batch.request_output(ids[1]), 1u); }), 2);
    // A requested member writes two outputs: its gain times voltage plus source, here 1.0 * 2.0 +
    // sources[1], and then the source alone.
    EXPECT_EQ(frame.outputs[0], 2.0 + frame.sources[1]);
    EXPECT_EQ(frame.outputs[1], frame.sources[1]);
    EXPECT_EQ(frame.outputs[2], untouched);
    EXPECT_EQ(outputs_after([&] { EXPECT_EQ(batch.request_output(ids[3]), 1u); }), 4);
    // Outputs are packed: the unrequested member 2 leaves no gap, so member 3 writes from slot 2
    // with gain 2.0 and voltage 4.0.
    EXPECT_EQ(frame.outputs[2], 2.0 * 4.0 + frame.sources[3]);
    EXPECT_EQ(outputs_after([&] { EXPECT_EQ(batch.cancel_output(ids[1]), 1u); }), 2);
    EXPECT_EQ(outputs_after([&] { in_process_hooks().clear_output_requests(batch.batch); }), 0);
}

}  // namespace
}  // namespace korvi_test
