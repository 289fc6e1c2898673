// Several host threads evaluating one svpwm batch at once, each on its own frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>

#include "framework/in_process.hpp"
#include "support/svpwm_frames.hpp"

namespace korvi_test {
namespace {

// These kinds all run on a svpwm_single_point frame. The multiple time domain kind needs several
// points per member, so evaluate_all gives it a frame of its own after this loop.
constexpr uint32_t single_point_kinds[] = {0, 1, 2, 3, 4, 5, 9, 13, 14};
constexpr uint32_t points = 4;

// Every value every routine writes for these inputs, in one sequence.
std::vector<double> evaluate_all(svpwm_batch& b, const std::vector<svpwm_member>& inputs,
                                 const std::vector<std::vector<svpwm_member>>& points_of) {
    std::vector<double> written;
    for (uint32_t kind : single_point_kinds) {
        // A new frame for each kind keeps one routine's cursors and values out of the next. It is
        // also local, so concurrent callers share just the batch and the constant inputs.
        svpwm_single_point frame(inputs);
        frame.evaluate(b.batch.routine(kind), b.batch.batch);
        for (const auto& stamp : frame.stamps) written.insert(written.end(), stamp.begin(), stamp.end());
        written.insert(written.end(), frame.outputs.begin(), frame.outputs.end());
    }
    svpwm_multi_point frame(points_of, points);
    frame.evaluate(b.batch.routine(KORVI_EVAL_MULTIPLE_TIME_DOMAIN), b.batch.batch);
    for (const auto& values : frame.values) written.insert(written.end(), values.begin(), values.end());
    return written;
}

TEST(SvpwmConcurrency, ThreadsOnSeparateFramesAgreeWithOneThread) {
    svpwm_batch b({5, 1, 7, 3, 16});
    const auto inputs = svpwm_varied_members(b.members);
    std::vector<std::vector<svpwm_member>> points_of(b.members);
    for (uint32_t p = 0; p < points; ++p) {
        // The outer vector is indexed by member and the inner one by point, so points_of[m][p]
        // holds member m shifted by 0.3 * p: 0, 0.3, 0.6 and 0.9.
        const auto shifted = svpwm_varied_members(b.members, 0.3 * p);
        for (uint32_t m = 0; m < b.members; ++m) points_of[m].push_back(shifted[m]);
    }
    const std::vector<double> reference = evaluate_all(b, inputs, points_of);

    // hardware_concurrency may answer 0 when the count is unknown, which the clamp turns into 4
    // threads; 64 would become 16.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 4u, 16u);
    std::latch start(threads);
    std::atomic<int> disagreements{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // The latch count equals the number of workers, so nobody starts until all have
            // arrived and the evaluations overlap.
            start.arrive_and_wait();
            for (int round = 0; round < 20; ++round)
                if (evaluate_all(b, inputs, points_of) != reference) ++disagreements;
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(disagreements.load(), 0);
}

}  // namespace
}  // namespace korvi_test
