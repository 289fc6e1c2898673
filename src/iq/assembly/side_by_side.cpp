#include "iq/assembly/side_by_side.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace korvi::iq {

void run_in_parallel(int threads, std::ptrdiff_t count, const std::function<void(std::ptrdiff_t)>& body) {
    const auto team = static_cast<int>(std::clamp<std::ptrdiff_t>(threads, 1, std::max<std::ptrdiff_t>(count, 1)));
    // A thread's exception is kept and the first thrown again once all have finished.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(team));
    const auto share = [&](int member) {
        try {
            for (std::ptrdiff_t n = member; n < count; n += team) body(n);
        } catch (...) {
            failures[static_cast<std::size_t>(member)] = std::current_exception();
        }
    };
    // Plain threads rather than an OpenMP team: a thread checker sees their start and join, where it
    // cannot see through the OpenMP runtime's barriers and shared-variable block. A member whose thread
    // cannot be started runs on the calling thread.
    std::vector<std::thread> helpers;
    std::vector<int> left_over;
    for (int member = 1; member < team; ++member) {
        try {
            helpers.emplace_back(share, member);
        } catch (...) {
            left_over.push_back(member);
        }
    }
    share(0);
    for (const int member : left_over) share(member);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

void run_in_claim_order(int threads, std::ptrdiff_t count, const std::function<void(std::ptrdiff_t)>& body,
                        const std::function<void()>& on_caller) {
    std::atomic<std::ptrdiff_t> next{0};
    // Member 0 is the calling thread, and the members that no thread could be started for run on it
    // only after member 0 has finished.
    run_in_parallel(threads, std::min<std::ptrdiff_t>(threads, count), [&](std::ptrdiff_t member) {
        if (member == 0 && on_caller) on_caller();
        for (std::ptrdiff_t task = next.fetch_add(1); task < count; task = next.fetch_add(1)) body(task);
    });
}

void run_side_by_side(int threads, std::size_t samples, std::initializer_list<std::function<void()>> tasks) {
    const std::vector<std::function<void()>> work(tasks);
    run_in_parallel(samples < side_by_side_samples ? 1 : threads, static_cast<std::ptrdiff_t>(work.size()),
                    [&work](std::ptrdiff_t t) { work[static_cast<std::size_t>(t)](); });
}

}  // namespace korvi::iq
