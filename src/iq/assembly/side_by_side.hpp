#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

namespace korvi::iq {

// Below this many samples a waveform is synthesised on the calling thread alone: a team of threads
// would cost more than it saves.
inline constexpr std::size_t side_by_side_samples = std::size_t{1} << 18;

// body(0) .. body(count − 1) on up to `threads` threads, the calling thread among them (alone when
// threads ≤ 1), in no particular order. The calls must not share what they write, so the
// results do not depend on the thread count. An exception of a call is thrown again once every call
// has finished.
void run_in_parallel(int threads, std::ptrdiff_t count, const std::function<void(std::ptrdiff_t)>& body);

// body(0) .. body(count − 1) on up to `threads` threads, each thread taking the lowest task no
// thread has taken yet. A task may wait for an earlier task's results: whatever it waits for was
// taken before it by a thread that is running it, so the team cannot deadlock, whatever number of
// its threads could be started. A task that others wait for must not throw.
// The calling thread first runs on_caller (when given), which must not wait for any task, and then
// takes tasks like the others; a task may wait for what on_caller does.
void run_in_claim_order(int threads, std::ptrdiff_t count, const std::function<void(std::ptrdiff_t)>& body,
                        const std::function<void()>& on_caller = {});

// Independent tasks side by side through run_in_parallel, or in order on the calling thread when the
// waveform has fewer than side_by_side_samples samples.
void run_side_by_side(int threads, std::size_t samples, std::initializer_list<std::function<void()>> tasks);

}  // namespace korvi::iq
