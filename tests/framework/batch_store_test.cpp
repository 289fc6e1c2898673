// The batch's stores on their own: the instance id table with its free list, and the filing of
// instances into pending and listed runs.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/probe_model.hpp"
#include "korvi/instance_table.hpp"
#include "korvi/record_hash_index.hpp"
#include "korvi/run_bookkeeping.hpp"
#include "korvi/segmented_list.hpp"

namespace korvi_test {
namespace {

using entry = korvi::model_entry<probe_model>;
using record = korvi::instance_parameters<probe_model>;

TEST(InstanceTable, FreedIdsComeBackLastFreedFirstAndUnset) {
    korvi::instance_table table;
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(table.take(), i);
    table[1] = korvi::instance_slot{&table, 0, 0, 0};
    table.release(1);
    table.release(3);
    EXPECT_EQ(table.take(), 3u);
    EXPECT_EQ(table.take(), 1u);
    EXPECT_EQ(table.take(), 4u);
    const uint32_t reused = 1, past = 5;
    const korvi::instance_slot* slot = table.find(&reused);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->owner, nullptr);
    EXPECT_EQ(slot->model, -1);
    EXPECT_EQ(slot->run, -1);
    EXPECT_EQ(slot->position, korvi::none);
    EXPECT_EQ(table.find(&past), nullptr);
    EXPECT_EQ(table.find(nullptr), nullptr);
}

TEST(InstanceTable, ClosingAGapMovesOnlyTheFollowersOfThatRun) {
    const int owner = 0, other_owner = 0;
    const std::vector<korvi::instance_slot> slots{{&owner, 0, 0, 0}, {&owner, 0, 0, 2}, {&owner, 0, 0, 3},
                                                  {&owner, 0, 1, 2}, {&owner, 1, 0, 3}, {&other_owner, 0, 0, 3}};
    korvi::instance_table table;
    for (const auto& slot : slots) table[table.take()] = slot;
    table.close_gap(&owner, 0, 0, 1, 2);
    const std::vector<uint32_t> expected{0, 1, 2, 2, 3, 3};
    for (uint32_t id = 0; id < expected.size(); ++id) EXPECT_EQ(table[id].position, expected[id]) << id;
    // The scan stops after as many followers as it was told.
    table.close_gap(&owner, 0, 0, 0, 1);
    EXPECT_EQ(table[1].position, 0u);
    EXPECT_EQ(table[2].position, 2u);
}

// Positions filed, erased and filed again under other hashes, through many growths of the table:
// every look-up visits exactly the live positions filed under its hash. A few hashes repeat, so
// long runs of taken slots form, wrap past the table's end and hold erased slots; the hashes
// equal to the table's own markers are ordinary hashes.
TEST(RecordHashIndex, VisitsExactlyTheLivePositionsOfAHashThroughGrowthAndErasure) {
    korvi::record_hash_index index;
    std::map<uint32_t, uint32_t> live;  // position -> hash
    std::mt19937 draw(7);
    const std::vector<uint32_t> repeated{0, 1, 0xffffffffu, 0xfffffffeu, 0x80000007u};
    const auto some_hash = [&] {
        return draw() % 3 == 0 ? repeated[draw() % repeated.size()] : static_cast<uint32_t>(draw());
    };
    const auto check = [&](int step) {
        std::map<uint32_t, std::multiset<uint32_t>> expected;
        for (const auto& [position, hash] : live) expected[hash].insert(position);
        for (const uint32_t hash : repeated) expected[hash];
        for (const auto& [hash, positions] : expected) {
            std::multiset<uint32_t> visited;
            index.for_each_candidate(hash, [&](uint32_t position) { visited.insert(position); });
            ASSERT_EQ(visited, positions) << "hash " << hash << " after step " << step;
        }
    };
    uint32_t next_position = 0;
    for (int step = 0; step < 6000; ++step) {
        const uint32_t choice = draw() % 8;
        if (choice < 5 || live.empty()) {
            const uint32_t hash = some_hash();
            index.insert(hash, next_position);
            live[next_position++] = hash;
        } else {
            auto chosen = live.begin();
            std::advance(chosen, draw() % live.size());
            index.erase(chosen->second, chosen->first);
            if (choice == 7) {
                // Filed again under another hash, as a modified record is.
                chosen->second = some_hash();
                index.insert(chosen->second, chosen->first);
            } else {
                live.erase(chosen);
            }
        }
        if (step % 250 == 0) check(step);
    }
    check(6000);
    index.clear();
    live.clear();
    check(-1);
    index.insert(5, 9);
    live[9] = 5;
    check(-2);
}

// Across the segment boundaries: every element keeps its value and its address while the list
// grows, walks in order, and is destroyed once, by the list that owns it at the end.
TEST(SegmentedList, GrowsWithoutMovingAndDestroysEachElementOnce) {
    const auto alive = std::make_shared<int>(0);
    struct counted {
        std::shared_ptr<int> alive;
        std::string text;
        counted(std::shared_ptr<int> a, std::string t) : alive(std::move(a)), text(std::move(t)) { ++*alive; }
        ~counted() { --*alive; }
    };
    constexpr size_t n = 64 * 31 + 5;  // five segments and part of the sixth
    korvi::segmented_list<counted> list;
    std::vector<const counted*> addresses;
    for (size_t i = 0; i < n; ++i) addresses.push_back(&list.emplace_back(alive, std::to_string(i)));
    ASSERT_EQ(list.size(), n);
    EXPECT_EQ(*alive, static_cast<int>(n));
    size_t walked = 0;
    for (const counted& element : list) {
        ASSERT_EQ(&element, addresses[walked]) << walked;
        ASSERT_EQ(element.text, std::to_string(walked));
        ++walked;
    }
    EXPECT_EQ(walked, n);
    EXPECT_EQ(list.back().text, std::to_string(n - 1));

    korvi::segmented_list<counted> moved = std::move(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(&moved[n - 1], addresses[n - 1]);
    moved = {};
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(*alive, 0);
}

TEST(RunBookkeeping, EqualRecordsShareARunAndNewRunsPassEveryIndexInUse) {
    std::vector<entry> entries(1);
    entry& e = entries[0];
    using placement = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(korvi::place_instance(e, record{2.0}), placement(0, 0));
    EXPECT_EQ(korvi::place_instance(e, record{3.0}), placement(1, 0));
    EXPECT_EQ(korvi::place_instance(e, record{2.0}), placement(0, 1));
    EXPECT_EQ(korvi::listed_members(entries), 0u) << "pending runs do not count";

    EXPECT_EQ(korvi::list_pending_runs(entries), 2u);
    ASSERT_EQ(e.runs.size(), 2u);
    EXPECT_EQ(e.runs[0].count, 2u);
    EXPECT_EQ(e.runs[1].parameters.gain, 3.0);
    EXPECT_TRUE(e.pending.empty());

    EXPECT_EQ(korvi::split_off_member(e, 0), 2u);
    EXPECT_EQ(e.runs[0].count, 1u);
    EXPECT_EQ(e.runs[2].parameters.gain, 2.0);
    // A record equal to a listed run still opens a pending run, past every index in use.
    EXPECT_EQ(korvi::place_instance(e, record{2.0}), placement(3, 0));
    korvi::store_modified(e, 3, record{5.0});
    ASSERT_NE(korvi::run_record(e, 3), nullptr);
    EXPECT_EQ(korvi::run_record(e, 3)->gain, 5.0);
    EXPECT_EQ(korvi::run_record(e, 2)->gain, 2.0);
    EXPECT_EQ(korvi::run_record(e, 9), nullptr);
    EXPECT_EQ(korvi::listed_members(entries), 3u);
    EXPECT_EQ(korvi::member_ordinal(entries, 0, 2, 0), 2u);
}

}  // namespace
}  // namespace korvi_test
