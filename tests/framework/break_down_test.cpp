// The batch break-down: pending runs move into the runs lists and two messages report the shape.
#include "framework/probe_fixture.hpp"

namespace korvi_test {
namespace {

class BreakDownTest : public probe_test {
protected:
    // The two messages of one break-down, checked exactly, in the category registered for them.
    void expect_report(size_t entries, size_t runs, size_t total) {
        host.clear();
        batch.break_down();
        ASSERT_EQ(host.category_registrations.size(), 1u);
        EXPECT_EQ(host.category_registrations[0], (std::pair<std::string, uint32_t>("device_batch", 0)));
        const uint32_t category = host.next_category - 1;
        ASSERT_EQ(host.messages.size(), 2u);
        const std::string texts[2] = {"probe batch break down...", shape(entries, runs, total)};
        const std::string keys[2] = {"$1 batch break down...",
                                     "number of model entries = $1, number of inst runs = $2, total inst = $3"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(host.messages[i].category, category);
            EXPECT_EQ(host.messages[i].severity, 0u);
            EXPECT_EQ(host.messages[i].text, texts[i]);
            EXPECT_EQ(host.messages[i].key_text, keys[i]);
        }
    }
};

TEST_F(BreakDownTest, ListedAndPendingRunsAddUp) {
    add({1.0, 1.0, 1.0});
    batch.break_down();
    ASSERT_TRUE(batch.detach(0));  // two listed runs
    add({2.0, 3.0, 3.0, 4.0});     // three pending runs
    expect_report(1, 5, 7);
    EXPECT_TRUE(entry().pending.empty());
    ASSERT_EQ(entry().runs.size(), 5u);
    const double gains[5] = {1.0, 1.0, 2.0, 3.0, 4.0};
    const uint32_t counts[5] = {2, 1, 1, 2, 1};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(entry().runs[r].parameters.gain, gains[r]) << r;
        EXPECT_EQ(entry().runs[r].count, counts[r]) << r;
    }
}

TEST_F(BreakDownTest, BatchWithoutModelEntries) {
    probe_batch empty;
    batch_driver other(in_process_hooks(), static_cast<korvi::device_batch_base*>(&empty));
    host.clear();
    other.break_down();
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"probe batch break down...", shape(0, 0, 0)}));
}

TEST_F(BreakDownTest, OtherEventCodesChangeNothing) {
    add({1.0});
    host.clear();
    for (int32_t code : {2, 3, 7, 0, -1, 99}) in_process_hooks().notify(batch.batch, code, "any text");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(entry().pending.size(), 1u);
    EXPECT_TRUE(entry().runs.empty());
    EXPECT_EQ(batch.num_instances(), 0u);
}

TEST_F(BreakDownTest, RepeatsItsReportWithoutNewCommits) {
    add({1.0, 2.0, 2.0});
    expect_report(1, 2, 3);
    // A name given to a modifier does not prefix the report.
    in_process_hooks().set_name(in_process_hooks().new_instance(batch.batch, &model), "named");
    expect_report(1, 2, 3);
    EXPECT_EQ(entry().runs[1].count, 2u);
}

// Empty runs stay in the list: the break-down removes none, and counts them.
TEST_F(BreakDownTest, CountsARunEmptiedByDelete) {
    const uint32_t second = batch.add_model();
    add({1.0, 2.0});
    batch.add_instance(second, {{"gain", 1.0}});
    batch.break_down();
    ASSERT_TRUE(batch.remove(1));
    expect_report(2, 3, 2);
    EXPECT_EQ(entry().runs.size(), 2u);
}

}  // namespace
}  // namespace korvi_test
