/*
 * Runs a handful of independent tasks either one after another or as iterations of an OpenMP loop,
 * carrying exceptions out of the parallel region by hand.
 */
#include "iq/side_by_side.hpp"

#include <algorithm>
#include <exception>
#include <vector>

namespace korvi::iq {

void run_side_by_side(int threads, std::size_t samples, std::initializer_list<std::function<void()>> tasks) {
    // Copied into a vector because the parallel loop needs to reach the tasks by index.
    const std::vector<std::function<void()>> work(tasks);
    const int team = std::min(threads, static_cast<int>(work.size()));
    if (team <= 1 || samples < side_by_side_samples) {
        for (const auto& task : work) task();
        return;
    }
    // No exception may leave an OpenMP region: each task's is kept and the first thrown again after.
    std::vector<std::exception_ptr> failures(work.size());
    const auto count = static_cast<std::ptrdiff_t>(work.size());
#pragma omp parallel for num_threads(team) schedule(static, 1)
    for (std::ptrdiff_t t = 0; t < count; ++t) {
        try {
            work[static_cast<std::size_t>(t)]();
        } catch (...) {
            // Each task writes only its own slot, so no lock is needed.
            failures[static_cast<std::size_t>(t)] = std::current_exception();
        }
    }
    // Goes by position in the list, not by time: if tasks 0 and 2 both fail, task 0's exception is
    // thrown and the other is dropped.
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace korvi::iq
