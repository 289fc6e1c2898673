#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

namespace korvi::iq {

// Below this many samples a waveform is synthesised on the calling thread alone: a team of threads
// would cost more than it saves.
inline constexpr std::size_t side_by_side_samples = std::size_t{1} << 18;

// Runs independent tasks on up to `threads` OpenMP threads, or in order on the calling thread when
// threads ≤ 1 or the waveform has fewer than side_by_side_samples samples. The tasks must not share
// what they write, so the results do not depend on the thread count. An exception of a task is
// thrown again once every task has finished.
void run_side_by_side(int threads, std::size_t samples, std::initializer_list<std::function<void()>> tasks);

}  // namespace korvi::iq
