// Evaluation routines allocate nothing: the global allocation functions are replaced here and count
// every call made while a routine runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/probe_fixture.hpp"
#include "support/svpwm_frames.hpp"

namespace {

// Replaces the global operator new and delete for the whole test program and sends them all
// through allocate and release. Two switches control them: counting opens a window in which calls
// are tallied, and exhausted makes every allocation throw. Most tests run an evaluation routine
// inside the window through counted() and expect zero. The others turn exhausted on around hook
// calls, to see that bad_alloc never reaches the host. Each switch must be off again before test
// code that allocates for itself goes on.
std::atomic<bool> counting{false};
std::atomic<bool> exhausted{false};  // every allocation fails
std::atomic<long> allocations{0};

void* allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    // Counted before the exhausted check, so an attempt that fails is tallied as well.
    if (counting.load(std::memory_order_relaxed)) ++allocations;
    if (exhausted.load(std::memory_order_relaxed)) throw std::bad_alloc();
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at alignment 64
    // become 128. Size 0 rounds to 0, and one full alignment unit is requested instead.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // malloc(0) may return null, which would be taken for running out of memory below, so at least
    // one byte is requested.
    void* block = alignment <= alignof(std::max_align_t) ? std::malloc(size ? size : 1)
                                                         : std::aligned_alloc(alignment, rounded ? rounded : alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// Releases add to the same tally, so a routine that only frees something is caught too. Memory
// from malloc and from aligned_alloc both goes back through free, which lets every form of delete
// share this function.
void release(void* block) noexcept {
    if (block != nullptr && counting.load(std::memory_order_relaxed)) ++allocations;
    std::free(block);
}

}  // namespace

// The nothrow forms are not replaced, because their standard versions call these.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }

namespace korvi_test {
namespace {

// Allocations and releases made by one routine call.
long counted(korvi_routine routine, void* batch, void* frame, const uint32_t* indices) {
    allocations = 0;
    // Only the routine call lies inside the window. Frames and index lists allocate, so callers
    // build them beforehand.
    counting = true;
    routine(batch, frame, indices);
    counting = false;
    return allocations.load();
}

TEST(EvaluationAllocations, SvpwmRoutinesOfEveryKindAllocateNothing) {
    svpwm_batch b({3, 1, 4});
    const auto inputs = svpwm_varied_members(b.members);
    std::vector<std::vector<svpwm_member>> points_of;
    for (const auto& member : inputs) points_of.push_back({member, member, member});
    for (uint32_t kind = 0; kind < KORVI_EVAL_KIND_COUNT; ++kind) {
        const korvi_routine routine = b.batch.routine(kind);
        long made = 0;
        // These two kinds take a frame with several points per member, the rest a frame with one.
        if (kind == KORVI_EVAL_MULTIPLE_TIME_DOMAIN || kind == KORVI_EVAL_MULTIPLE_JN) {
            svpwm_multi_point frame(points_of, 3);
            made = counted(routine, b.batch.batch, &frame.frame, frame.indices.data());
        } else {
            svpwm_single_point frame(inputs);
            made = counted(routine, b.batch.batch, &frame.frame, frame.indices.data());
        }
        EXPECT_EQ(made, 0) << "kind " << kind;
    }
}

using ProbeAllocations = probe_test;

TEST_F(ProbeAllocations, ProbeRoutinesAllocateNothing) {
    const auto ids = add({1.0, 1.0, 2.0});
    batch.break_down();
    batch.request_output(ids[1]);
    for (uint32_t kind : {2u, 4u, 5u, 7u, 13u}) {
        probe_frame frame({1.0, 2.0, 3.0});
        EXPECT_EQ(counted(batch.routine(kind), batch.batch, &frame.frame, frame.indices.data()), 0) << kind;
        // Proves that the routine did some work, since one that returned at once would also
        // allocate nothing. Kind 13 is checked at index 7 and the others at index 0; kind 7 is
        // left out of this check.
        if (kind != 7) {
            EXPECT_GT(frame.moved(kind == 13 ? 7 : 0), 0) << kind;
        }
    }
}

// Out of memory, even the error message cannot be built: the commit still answers none and throws
// nothing back to the host.
TEST_F(ProbeAllocations, CommitWithoutMemoryThrowsNothing) {
    probe_model::instance_outcome = setup_outcome::throw_bad_alloc;
    void* modifier = in_process_hooks().new_instance(batch.batch, &model);
    in_process_hooks().set_name(modifier, "a name longer than any short string");
    // Switched on only now, because making the modifier and storing its long name need memory
    // themselves.
    exhausted = true;
    uint32_t result = 0;
    EXPECT_NO_THROW(result = in_process_hooks().commit_instance(modifier));
    // Switched off before the checks, since the test framework may allocate while it reports.
    exhausted = false;
    EXPECT_EQ(result, KORVI_NONE);
    EXPECT_TRUE(object.host().messages().context_text.empty());
}

// Out of memory, entries that would allocate answer their refusal and the batch stays usable.
TEST_F(ProbeAllocations, EntriesWithoutMemoryRefuseAndTheBatchGoesOn) {
    const hook_table& hooks = in_process_hooks();
    exhausted = true;
    void* refused = hooks.new_instance(batch.batch, &model);  // its modifier is made on first use
    hooks.notify(batch.batch, KORVI_EVENT_BREAK_DOWN, "");
    exhausted = false;
    EXPECT_EQ(refused, nullptr);
    // The same call that was refused succeeds once memory is back, so the failed first use left
    // nothing half made behind.
    void* modifier = hooks.new_instance(batch.batch, &model);
    ASSERT_NE(modifier, nullptr);
    exhausted = true;
    // Too long for a string's internal buffer, so storing it has to allocate and fails.
    hooks.set_name(modifier, "a name longer than any short string");
    const int32_t status = hooks.set_real(modifier, "no such parameter, long enough to allocate", 1.0);
    exhausted = false;
    EXPECT_EQ(status, KORVI_STATUS_REFUSED);
    // Id 0 is the first one a batch gives out, so the refused calls before it used up none.
    EXPECT_EQ(hooks.commit_instance(modifier), 0u);
    batch.break_down();
    EXPECT_EQ(batch.num_instances(), 1u);
}

// The counter sees what the routines would do: an allocation inside the window is counted.
TEST(EvaluationAllocations, CounterSeesAnAllocation) {
    // Calls the operator functions directly, because a compiler may drop a matching pair of new
    // and delete expressions. One allocation and one release make the expected 2.
    const korvi_routine allocating = [](void*, void*, const uint32_t*) { ::operator delete(::operator new(8)); };
    EXPECT_EQ(counted(allocating, nullptr, nullptr, nullptr), 2);
}

}  // namespace
}  // namespace korvi_test
