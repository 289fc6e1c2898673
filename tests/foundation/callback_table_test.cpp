// The host callback table of one batch: what each index stores, the per-thread slots sized by the
// thread-count query, the value pair copied from callback 76, and the process-wide message cells.
#include <omp.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "svpwm_batch_fixture.hpp"

namespace korvi_test {
namespace {

void* tag(uintptr_t n) { return reinterpret_cast<void*>(0x1000 + n); }

std::array<void*, KORVI_CB_LAST + 1> snapshot(const korvi::host_interface& host) {
    std::array<void*, KORVI_CB_LAST + 1> cells{};
    for (uint32_t i = 0; i <= KORVI_CB_LAST; ++i) cells[i] = host.value(i);
    return cells;
}

// What the threads of an OpenMP team install into: file-scope, so that the team shares nothing
// through the runtime's own data block, and published through atomics, so that a thread checker,
// which cannot see the runtime's barriers, sees the team start after them and end before the check.
void* team_batch = nullptr;
korvi_batch_set_host_callback_fn team_set = nullptr;
std::atomic<int> team_started{0};
std::atomic<int> team_finished{0};

// Every thread of a team of `threads` installs 31 with a value naming its thread number.
int install_per_thread(void* batch, korvi_batch_set_host_callback_fn set, int threads) {
    team_batch = batch;
    team_set = set;
    team_finished.store(0, std::memory_order_relaxed);
    team_started.store(1, std::memory_order_release);
    omp_set_dynamic(0);
#pragma omp parallel num_threads(threads)
    {
        while (team_started.load(std::memory_order_acquire) == 0) {
        }
        team_set(team_batch, KORVI_CB_PER_THREAD_VALUE, tag(static_cast<uintptr_t>(omp_get_thread_num())));
        team_finished.fetch_add(1, std::memory_order_acq_rel);
    }
    team_started.store(0, std::memory_order_relaxed);
    return team_finished.load(std::memory_order_acquire);
}

using CallbackTable = svpwm_batch_test;

TEST_F(CallbackTable, ParentHandleAnswersThePreviousValue) {
    EXPECT_EQ(install(KORVI_CB_PARENT_HANDLE, tag(1)), nullptr);
    EXPECT_EQ(install(KORVI_CB_PARENT_HANDLE, tag(2)), tag(1));
    EXPECT_EQ(batch.host().parent_handle(), tag(2));
}

TEST_F(CallbackTable, IgnoredIndicesChangeNothing) {
    host.install(handle(), set);
    const auto before = snapshot(batch.host());
    const auto slots = batch.host().per_thread_slots();
    for (uint32_t index : {22u, 23u, 24u, 32u, 92u, 95u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(install(index, tag(index)), nullptr) << index;
        EXPECT_EQ(batch.host().value(index), nullptr) << index;
    }
    EXPECT_EQ(snapshot(batch.host()), before);
    EXPECT_EQ(batch.host().per_thread_slots(), slots);
}

// Never called by the library, but a host that installs its whole table must find them kept.
TEST_F(CallbackTable, UnusedIndicesAreKeptPerBatch) {
    korvi::device_batch<korvi::svpwm> other;
    for (uint32_t index : unused_callback_indices()) {
        EXPECT_EQ(install(index, tag(index)), nullptr) << index;
        EXPECT_EQ(batch.host().value(index), tag(index)) << index;
        EXPECT_EQ(other.host().value(index), nullptr) << index;
    }
}

TEST_F(CallbackTable, ThreadCountSizesThePerThreadSlots) {
    host.install(handle(), set);
    void* query = batch.host().value(KORVI_CB_QUERY);
    ASSERT_NE(query, nullptr);
    const auto slots_after = [&](double answer, bool answered = true) {
        host.num_threads = answer;
        host.answer_num_threads = answered;
        EXPECT_EQ(install(KORVI_CB_QUERY, query), nullptr);
        return batch.host().per_thread_slots().size();
    };
    EXPECT_EQ(slots_after(3.9), 3u);

    // Each thread writes its own slot; a shrink keeps the slots that stay.
    ASSERT_EQ(install_per_thread(handle(), set, 3), 3);
    EXPECT_EQ(batch.host().per_thread_slots(), (std::vector<void*>{tag(0), tag(1), tag(2)}));
    EXPECT_EQ(slots_after(2), 2u);
    EXPECT_EQ(batch.host().per_thread_slots(), (std::vector<void*>{tag(0), tag(1)}));

    EXPECT_EQ(slots_after(0, false), 1u) << "the preset 1.0 left untouched";
    EXPECT_EQ(slots_after(4), 4u);
    EXPECT_EQ(batch.host().per_thread_slots(), (std::vector<void*>{tag(0), nullptr, nullptr, nullptr}));
    EXPECT_EQ(slots_after(0.5), 0u);
    EXPECT_EQ(slots_after(65536), 65536u);
    for (double absurd : {65537.0, 4294967297.0, 1e30, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        slots_after(2);
        EXPECT_EQ(slots_after(absurd), 2u) << absurd;
    }

    for (size_t i = 0; i < host.queries.size(); ++i) {
        EXPECT_EQ(host.queries[i], "num_threads");
        EXPECT_EQ(host.query_defaults[i], 1.0);
    }
}

TEST_F(CallbackTable, PerThreadValueWithoutASlotIsIgnored) {
    EXPECT_EQ(install(KORVI_CB_PER_THREAD_VALUE, tag(1)), nullptr);
    EXPECT_TRUE(batch.host().per_thread_slots().empty());

    host.num_threads = 2;
    host.install(handle(), set);
    ASSERT_EQ(install_per_thread(handle(), set, 3), 3);
    EXPECT_EQ(batch.host().per_thread_slots(), (std::vector<void*>{tag(0), tag(1)}));
}

TEST_F(CallbackTable, QueryThatIsNotInstalledIsSkipped) {
    host.num_threads = 3;
    host.install(handle(), set);
    EXPECT_EQ(install(KORVI_CB_QUERY, nullptr), nullptr);
    EXPECT_EQ(batch.host().per_thread_slots().size(), 3u);
    EXPECT_EQ(host.queries.size(), 1u);
}

TEST_F(CallbackTable, ValuePairIsCopiedFromTheSourceOnEveryInstall) {
    host.install(handle(), set);
    host.install_value_pair(handle(), set);
    EXPECT_TRUE(host.value_pair_contexts.empty()) << "installing 76 alone calls nothing";
    EXPECT_EQ(install(KORVI_CB_VALUE_PAIR_INSTALL, tag(7)), nullptr);
    EXPECT_EQ(host.value_pair_contexts, std::vector<void*>{host.context});
    ASSERT_TRUE(batch.host().value_pair().has_value());
    const auto& pair = *batch.host().value_pair();
    EXPECT_EQ(pair.values[0], host.value_pair[0]);
    EXPECT_EQ(pair.values[1], host.value_pair[1]);
    EXPECT_EQ(pair.source, host.value_pair);
    EXPECT_TRUE(pair.owned);
    EXPECT_EQ(batch.host().value(KORVI_CB_VALUE_PAIR_INSTALL), nullptr) << "the value of 77 is ignored";

    // A copy, not a view: the holder keeps what the host answered at that moment.
    host.value_pair[0] = tag(9);
    EXPECT_EQ(batch.host().value_pair()->values[0], reinterpret_cast<void*>(0x71));
    install(KORVI_CB_VALUE_PAIR_INSTALL, nullptr);
    EXPECT_EQ(host.value_pair_contexts.size(), 2u);
    EXPECT_EQ(batch.host().value_pair()->values[0], tag(9));
}

// No pair can be copied: whatever the earlier installs left, the holder is absent afterwards.
TEST_F(CallbackTable, ValuePairWithoutAnAnswerIsAbsent) {
    EXPECT_EQ(install(KORVI_CB_VALUE_PAIR_INSTALL, tag(7)), nullptr);
    EXPECT_FALSE(batch.host().value_pair().has_value()) << "no source installed";

    host.install(handle(), set);
    host.install_value_pair(handle(), set);
    install(KORVI_CB_VALUE_PAIR_INSTALL, tag(7));
    ASSERT_TRUE(batch.host().value_pair().has_value());
    host.null_value_pair = true;
    EXPECT_EQ(install(KORVI_CB_VALUE_PAIR_INSTALL, tag(7)), nullptr);
    EXPECT_EQ(host.value_pair_contexts.size(), 2u);
    EXPECT_FALSE(batch.host().value_pair().has_value()) << "the source answered null";

    host.null_value_pair = false;
    install(KORVI_CB_VALUE_PAIR_INSTALL, tag(7));
    ASSERT_TRUE(batch.host().value_pair().has_value());
    install(KORVI_CB_VALUE_PAIR_SOURCE, nullptr);
    EXPECT_EQ(install(KORVI_CB_VALUE_PAIR_INSTALL, tag(7)), nullptr);
    EXPECT_EQ(host.value_pair_contexts.size(), 3u);
    EXPECT_FALSE(batch.host().value_pair().has_value()) << "the source was removed";
}

TEST_F(CallbackTable, ProcessWideCellsServeEveryBatch) {
    auto first = std::make_unique<korvi::device_batch<korvi::svpwm>>();
    korvi::device_batch<korvi::svpwm> second;
    host.install_messages(as_host_handle(*first), set);
    EXPECT_EQ(second.host().value(KORVI_CB_MESSAGE_SINK), nullptr) << "not a per-batch cell";

    korvi::emit_text(second.host().messages(), korvi::severity_warning, "from the second batch");
    first.reset();
    korvi::emit_text(second.host().messages(), korvi::severity_warning, "after the first is gone");
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"from the second batch", "after the first is gone"}));
}

TEST_F(CallbackTable, CommitWithoutTheCallbacksItUsesStillSucceeds) {
    auto& modifier = begin_instance();
    EXPECT_NE(modifier.commit_instance(), KORVI_NONE);
    EXPECT_EQ(modifier.last_result(), 1u);
}

}  // namespace
}  // namespace korvi_test
