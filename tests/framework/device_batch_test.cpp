// The device batch through its C entries: runs of identical instances, ids and model indices,
// detach, delete, ordinals, output requests, commits and their failures.
#include <algorithm>
#include <functional>
#include <numeric>

#include "framework/probe_fixture.hpp"

namespace korvi_test {
namespace {

using BatchTest = probe_test;

TEST_F(BatchTest, IdenticalCommitsWaitInOnePendingRunUntilBreakDown) {
    const auto ids = add({2.0, 2.0, 2.0});
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1, 2}));
    // Pending runs are filed by their parameters, so three equal commits share one entry and raise
    // its count to 3 instead of adding entries.
    ASSERT_EQ(entry().pending.size(), 1u);
    EXPECT_EQ(entry().pending.begin()->second.count, 3u);
    EXPECT_TRUE(entry().runs.empty());
    // Positions 0, 1, 2 of the same run.
    EXPECT_TRUE(batch.less(0, 1));
    EXPECT_TRUE(batch.less(1, 2));
    EXPECT_FALSE(batch.less(2, 0));

    // Pending instances already have ids and an order, but the count, delete, detach and output
    // requests work on the listed runs, so here they answer 0 or false.
    EXPECT_EQ(batch.num_instances(), 0u);
    EXPECT_FALSE(batch.remove(1));
    EXPECT_FALSE(batch.detach(1));
    EXPECT_EQ(batch.request_output(1), 0u);

    batch.break_down();
    EXPECT_EQ(host.texts().back(), shape(1, 1, 3));
    EXPECT_EQ(batch.num_instances(), 3u);
    ASSERT_EQ(entry().runs.size(), 1u);
    EXPECT_EQ(entry().runs[0].count, 3u);
    // With a single run the members stand in commit order, so position, ordinal and id are the
    // same number.
    for (uint32_t id : ids) EXPECT_EQ(batch.ordinal(id), id);
}

TEST_F(BatchTest, DetachMovesOneMemberToANewLastRun) {
    add({2.0, 2.0, 2.0});
    batch.break_down();
    // Run 0 held ids 0, 1, 2. Taking out id 1 leaves 0 and 2 there and creates run 1 with id 1,
    // using the same parameters. The instance count does not change.
    ASSERT_TRUE(batch.detach(1));
    ASSERT_EQ(entry().runs.size(), 2u);
    EXPECT_EQ(entry().runs[0].count, 2u);
    EXPECT_EQ(entry().runs[1].count, 1u);
    EXPECT_EQ(entry().runs[1].parameters.gain, 2.0);
    // The former position 2 closes the gap; the detached instance sits alone at the end.
    EXPECT_EQ(batch.ordinal(0), 0u);
    EXPECT_EQ(batch.ordinal(2), 1u);
    EXPECT_EQ(batch.ordinal(1), 2u);
    EXPECT_TRUE(batch.less(2, 1));
    EXPECT_EQ(batch.num_instances(), 3u);
    // Instance 1 is already alone in its run, and a second detach answers false.
    EXPECT_FALSE(batch.detach(1));

    // The detached member can now change alone.
    EXPECT_EQ(batch.modify(1, {{"gain", 8.0}}), 1u);
    // Parameters belong to a run, not to a member. After the detach the new gain reaches id 1
    // alone, while 0 and 2 still read the old run's value.
    EXPECT_EQ(batch.read(1, "GAIN"), 8.0);
    EXPECT_EQ(batch.read(0, "GAIN"), 2.0);
    EXPECT_EQ(batch.read(2, "GAIN"), 2.0);
}

TEST_F(BatchTest, DeletedIdsAreReusedLastDeletedFirst) {
    add({1.0, 1.0, 1.0, 1.0});
    batch.break_down();
    ASSERT_TRUE(batch.remove(1));
    ASSERT_TRUE(batch.remove(0));
    // A second delete of the same id must fail; if it succeeded, id 0 could be freed twice and
    // later given to two instances.
    EXPECT_FALSE(batch.remove(0));
    EXPECT_EQ(batch.num_instances(), 2u);
    // The members behind the removed positions moved up.
    EXPECT_EQ(batch.ordinal(2), 0u);
    EXPECT_EQ(batch.ordinal(3), 1u);
    EXPECT_EQ(batch.request_output(0), 0u);
    EXPECT_EQ(batch.cancel_output(0), 0u);

    // Freed ids come back like a stack: 1 was deleted first and 0 last, so the order is 0, then 1.
    // With none left to reuse, the third commit takes the next new id, 4.
    EXPECT_EQ(add({1.0, 1.0, 1.0}), (std::vector<uint32_t>{0, 1, 4}));
}

TEST_F(BatchTest, DeletedModelIndexIsReusedWithItsRuns) {
    const uint32_t second = batch.add_model();
    ASSERT_EQ(second, 1u);
    add({3.0});
    batch.break_down();
    // Deleting a model frees its index but keeps its runs. The next card takes index 0 again and
    // the instance with gain 3.0 is found under it; the card after that gets 2, as 1 is in use.
    EXPECT_TRUE(batch.remove_model(model));
    EXPECT_EQ(batch.add_model(), model);
    EXPECT_EQ(batch.add_model(), 2u);
    // Only the card's record was replaced: the instance is still there.
    EXPECT_EQ(batch.num_instances(), 1u);
    EXPECT_EQ(batch.read(0, "GAIN"), 3.0);
}

TEST_F(BatchTest, OrdinalsInInstanceOrderHaveNoGaps) {
    const uint32_t second = batch.add_model();
    std::vector<uint32_t> ids = add({1.0, 2.0, 1.0, 3.0, 2.0});
    for (double gain : {5.0, 4.0, 5.0}) ids.push_back(batch.add_instance(second, {{"gain", gain}}));
    batch.break_down();
    // Model 0 now has runs {0, 2}, {1, 4}, {3} and model 1 has {5, 7}, {6}. The detach moves 2 to
    // a new last run of model 0, and the delete leaves 1 alone in its run.
    ASSERT_TRUE(batch.detach(2));
    ASSERT_TRUE(batch.remove(4));
    // The next commit is given the freed id 4 again, so the old entry has to leave the list or 4
    // would appear twice.
    ids.erase(std::find(ids.begin(), ids.end(), 4u));
    ids.push_back(batch.add_instance(model, {{"gain", 1.0}}));
    batch.break_down();

    // Sorting by less and then reading the ordinals ties the two answers together: the eight
    // sorted ids must yield exactly 0 to 7, across runs and across models.
    std::sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) { return batch.less(a, b); });
    std::vector<uint32_t> ordinals;
    for (uint32_t id : ids) ordinals.push_back(batch.ordinal(id));
    std::vector<uint32_t> expected(ids.size());
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(ordinals, expected);
    EXPECT_EQ(batch.num_instances(), ids.size());
}

TEST_F(BatchTest, ConstantAnswers) {
    const hook_table& c = in_process_hooks();
    // The batch has topologies 0 and 1, which are distinct objects; an index past them answers
    // null.
    EXPECT_EQ(c.get_topology(batch.batch, 2), nullptr);
    EXPECT_NE(c.get_topology(batch.batch, 0), nullptr);
    EXPECT_NE(c.get_topology(batch.batch, 0), c.get_topology(batch.batch, 1));
    EXPECT_STREQ(c.model_type_name(batch.batch), "probe");
    const korvi_batch_count_fn reserved[] = {c.reserved_a, c.reserved_b, c.reserved_c};
    for (korvi_batch_count_fn entry : reserved) EXPECT_EQ(entry(batch.batch), 0u);
    EXPECT_EQ(c.clear_output_requests(batch.batch), 1u);
}

// A pending run's index stays its own even when trailing empty runs could be dropped.
TEST_F(BatchTest, NewRunNeverTakesAPendingRunIndex) {
    add({1.0, 2.0});
    batch.break_down();
    const uint32_t x = add({3.0})[0];  // pending at run index 2
    ASSERT_TRUE(batch.remove(1));      // run 1 is now an empty trailing run
    // The new run gets index 3, neither the 2 held by pending x nor the 1 of the empty run. The
    // break-down then counts four runs, one of them empty, and three instances.
    const uint32_t y = add({4.0})[0];
    batch.break_down();
    EXPECT_EQ(host.texts().back(), shape(1, 4, 3));
    EXPECT_EQ(batch.read(x, "GAIN"), 3.0);
    EXPECT_EQ(batch.read(y, "GAIN"), 4.0);
    // y reuses the deleted id 1 and x has id 2, yet x comes first: order follows the run index,
    // not the id. The empty run adds nothing to the ordinal, so y is at 2.
    EXPECT_TRUE(batch.less(x, y));
    EXPECT_EQ(batch.ordinal(y), 2u);

    // With nothing pending, the empty run 1 may go and its index be given again.
    ASSERT_TRUE(batch.remove(y));
    ASSERT_TRUE(batch.remove(x));
    // Runs 1 to 3 are all empty and nothing is pending, so they can be dropped and z starts a new
    // run 1. The report shows two runs rather than five.
    const uint32_t z = add({6.0})[0];
    batch.break_down();
    EXPECT_EQ(host.texts().back(), shape(1, 2, 2));
    EXPECT_EQ(batch.ordinal(z), 1u);
}

TEST_F(BatchTest, DetachPlacesItsRunPastPendingRuns) {
    add({1.0, 1.0, 1.0});
    batch.break_down();
    const uint32_t pending = add({9.0})[0];
    // The pending run already owns index 1, so the detached member goes to run 2. After the
    // break-down ids 0 and 2 have ordinals 0 and 1, the pending one 2 and the detached one 3.
    ASSERT_TRUE(batch.detach(1));
    batch.break_down();
    EXPECT_EQ(host.texts().back(), shape(1, 3, 4));
    EXPECT_EQ(batch.read(1, "GAIN"), 1.0);
    EXPECT_EQ(batch.read(pending, "GAIN"), 9.0);
    EXPECT_EQ(batch.ordinal(pending), 2u);
    EXPECT_EQ(batch.ordinal(1), 3u);
}

TEST_F(BatchTest, PendingInstancesCanBeReadAndModified) {
    const auto ids = add({5.0, 5.0, 6.0});
    EXPECT_EQ(batch.read(0, "GAIN"), 5.0);
    EXPECT_EQ(batch.read(2, "GAIN"), 6.0);
    EXPECT_EQ(in_process_hooks().dump_instance(batch.batch, &ids[2]), 1u);

    // Ids 0 and 1 share a pending run, so the change through 1 is also read through 0.
    EXPECT_EQ(batch.modify(1, {{"gain", 7.0}}), 1u);
    EXPECT_EQ(batch.read(0, "GAIN"), 7.0);
    // The run is filed under its new record: a new instance with it joins the run.
    EXPECT_EQ(batch.add_instance(model, {{"gain", 7.0}}), 3u);
    batch.break_down();
    EXPECT_EQ(host.texts().back(), shape(1, 2, 4));
    for (uint32_t id : {0u, 1u, 3u}) EXPECT_EQ(batch.read(id, "GAIN"), 7.0);
    // Run 0 holds ids 0, 1, 3, which puts id 3 third; id 2 with gain 6.0 follows in its own run.
    EXPECT_EQ(batch.ordinal(3), 2u);
}

TEST_F(BatchTest, CountAskedBeforeBreakDownIsRecountedAfter) {
    add({1.0, 1.0, 2.0});
    // This early 0 must not be kept as the batch's count, or the check after the break-down would
    // still see it.
    EXPECT_EQ(batch.num_instances(), 0u);
    batch.break_down();
    EXPECT_EQ(host.texts().back(), shape(1, 2, 3));
    EXPECT_EQ(batch.num_instances(), 3u);
}

TEST_F(BatchTest, UnknownIdsAndModelsAreRefused) {
    const uint32_t deleted = add({4.0, 4.0})[1];
    batch.break_down();
    ASSERT_TRUE(batch.remove(deleted));
    const hook_table& c = in_process_hooks();
    void* b = batch.batch;
    // A reader that last read a live instance must not keep answering for it.
    ASSERT_EQ(batch.read(0, "GAIN"), 4.0);
    const uint32_t unknown = 5;
    // The three cases are a null pointer, an id that was not given out and a deleted id. The model
    // entries get the same values as model indices, of which just 0 exists. The cast gives the
    // list one element type, as a bare nullptr would not match the others.
    for (const uint32_t* id : {static_cast<const uint32_t*>(nullptr), &unknown, &deleted}) {
        double value = 0.0;
        EXPECT_FALSE(c.get_real(c.read_instance(b, id), "GAIN", &value));
        EXPECT_EQ(c.modify_instance(b, id), nullptr);
        EXPECT_EQ(c.instance_ordinal(b, id), 0u);
        EXPECT_FALSE(c.detach_instance(b, id));
        EXPECT_FALSE(c.delete_instance(b, id));
        EXPECT_FALSE(c.instance_less(b, id, id));
        EXPECT_EQ(c.request_output(b, id), 0u);
        EXPECT_EQ(c.cancel_output(b, id), 0u);
        EXPECT_EQ(c.new_instance(b, id), nullptr);
        EXPECT_EQ(c.modify_model(b, id), nullptr);
        EXPECT_FALSE(c.delete_model(b, id));
        EXPECT_EQ(c.dump_instance(b, id), 0u);
    }
    // The refused calls must leave no trace: the live instance still counts as one, and the next
    // model index is 1, so none was used up or freed.
    EXPECT_EQ(batch.num_instances(), 1u);
    EXPECT_EQ(batch.add_model(), 1u);
}

TEST_F(BatchTest, DeletingAModelTwiceFreesItsIndexOnce) {
    EXPECT_TRUE(batch.remove_model(model));
    EXPECT_FALSE(batch.remove_model(model));
    EXPECT_EQ(batch.add_model(), model);
    // Had the second delete freed index 0 again, both additions would answer 0 and two cards would
    // share one index.
    EXPECT_EQ(batch.add_model(), 1u);
}

TEST_F(BatchTest, SecondCommitWithoutBeginChangesNothing) {
    void* modifier = in_process_hooks().new_instance(batch.batch, &model);
    EXPECT_EQ(in_process_hooks().commit_instance(modifier), 0u);
    // new_instance opens one commit and the first commit_instance uses it up. The second is
    // refused before set-up runs, so the set-up counter stays at 1 and no second instance appears.
    EXPECT_EQ(in_process_hooks().commit_instance(modifier), KORVI_NONE);
    EXPECT_EQ(probe_model::instance_setups, 1);
    batch.break_down();
    EXPECT_EQ(batch.num_instances(), 1u);
}

TEST_F(BatchTest, RejectedInstanceKeepsItsIdUnset) {
    probe_model::instance_outcome = setup_outcome::reject;
    void* modifier = in_process_hooks().new_instance(batch.batch, &model);
    EXPECT_EQ(in_process_hooks().commit_instance(modifier), KORVI_NONE);
    EXPECT_EQ(in_process_hooks().last_result(modifier), probe_model::rejected);
    probe_model::instance_outcome = setup_outcome::accept;
    // The rejected commit has used up id 0, so the next instance gets 1. Id 0 has no place in a
    // run: it is left out of the ordinals and cannot be deleted.
    EXPECT_EQ(add({1.0})[0], 1u);
    batch.break_down();
    EXPECT_EQ(batch.num_instances(), 1u);
    EXPECT_EQ(batch.ordinal(1), 0u);
    EXPECT_FALSE(batch.remove(0));
}

TEST_F(BatchTest, ModifyPathsKeepPlacesAndReportExisting) {
    const hook_table& c = in_process_hooks();
    const korvi_modifier_is_modifying_existing_fn is_existing = c.is_modifying_existing;
    add({2.0, 2.0});
    batch.break_down();

    void* card = c.modify_model(batch.batch, &model);
    EXPECT_TRUE(is_existing(card));
    // Committing a card opened for modification answers its own index and replaces the record in
    // place, so the number of entries stays 1. The new_model below is not committed and adds none
    // either.
    EXPECT_EQ(c.commit_model(card), model);
    EXPECT_FALSE(is_existing(c.new_model(batch.batch)));
    EXPECT_EQ(object.model_entries().size(), 1u);

    uint32_t id = 0;
    EXPECT_TRUE(is_existing(c.modify_instance(batch.batch, &id)));
    // The change rewrites the parameters of the run that 0 and 1 share; no run is split off, so
    // the ordinals stay as they were.
    EXPECT_EQ(batch.modify(0, {{"gain", 3.0}}), 0u);
    EXPECT_EQ(batch.read(1, "GAIN"), 3.0);
    EXPECT_EQ(entry().runs.size(), 1u);
    EXPECT_EQ(batch.ordinal(1), 1u);
    EXPECT_FALSE(is_existing(c.new_instance(batch.batch, &model)));
}

struct failure_case {
    const char* name;
    setup_outcome outcome;
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const failure_case& c, std::ostream* out) { *out << c.name; }

class CommitFailure : public probe_test, public ::testing::WithParamInterface<failure_case> {};

// Every exception of a set-up becomes one error message carrying the instance's name; the commit
// answers none and the name no longer prefixes later messages.
TEST_P(CommitFailure, BecomesAnErrorMessage) {
    const hook_table& c = in_process_hooks();
    const std::string expected = std::string("x1 - ") + GetParam().text;
    // The model commit and the instance commit both go through the same checks. The messages are
    // cleared on each pass so that exactly one is expected.
    for (const bool instance : {false, true}) {
        host.clear();
        (instance ? probe_model::instance_outcome : probe_model::model_outcome) = GetParam().outcome;
        void* modifier = instance ? c.new_instance(batch.batch, &model) : c.new_model(batch.batch);
        c.set_name(modifier, "x1");
        EXPECT_EQ(instance ? c.commit_instance(modifier) : c.commit_model(modifier), KORVI_NONE);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].severity, 4u);
        EXPECT_EQ(host.messages[0].text, expected);
        EXPECT_TRUE(object.host().messages().context_text.empty());
        (instance ? probe_model::instance_outcome : probe_model::model_outcome) = setup_outcome::accept;
    }
    // The one entry is the fixture's own card: the failed card left none behind, and the failed
    // instance is not counted after the break-down.
    EXPECT_EQ(object.model_entries().size(), 1u);
    batch.break_down();
    EXPECT_EQ(batch.num_instances(), 0u);
}

// One case for each way an exception is reported: allocation failure has a fixed text, a standard
// exception passes on its own, and a thrown int carries no message at all.
INSTANTIATE_TEST_SUITE_P(Exceptions, CommitFailure,
                         ::testing::Values(failure_case{"BadAlloc", setup_outcome::throw_bad_alloc,
                                                        "memory allocation failed"},
                                           failure_case{"RuntimeError", setup_outcome::throw_runtime_error, "boom"},
                                           failure_case{"Int", setup_outcome::throw_int, "unknown error"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchTest, RejectedModelCardTakesNoIndex) {
    probe_model::model_outcome = setup_outcome::reject;
    EXPECT_EQ(batch.add_model(), KORVI_NONE);
    probe_model::model_outcome = setup_outcome::accept;
    // Unlike a rejected instance, which uses up its id, a rejected card takes no index, so the
    // next one follows the fixture's card directly.
    EXPECT_EQ(batch.add_model(), 1u);
}

}  // namespace
}  // namespace korvi_test
