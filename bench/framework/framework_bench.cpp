// What the framework costs a host: commits and break-down of large batches through the C entries,
// svpwm's routines per member against a plain loop that computes the same law over flat arrays,
// the multi-point routine per member and point, and several host threads sharing one batch.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "korvi/device_batch.hpp"
#include "models/svpwm/control_law.hpp"
#include "models/svpwm/svpwm_model.hpp"
#include "support/in_process_hooks.hpp"
#include "support/svpwm_frames.hpp"

namespace {

using korvi_test::hook_table;
using svpwm_batch = korvi::device_batch<korvi::svpwm>;

using korvi_test::in_process_hooks;

void* handle(svpwm_batch& batch) { return static_cast<korvi::device_batch_base*>(&batch); }

// n instances, all with the same record (one run) or each with its own.
void commit(svpwm_batch& batch, uint32_t n, bool distinct) {
    const hook_table& c = in_process_hooks();
    uint32_t model = c.commit_model(c.new_model(handle(batch)));
    for (uint32_t i = 0; i < n; ++i) {
        void* modifier = c.new_instance(handle(batch), &model);
        c.set_real(modifier, "vout_mag", distinct ? 1.0 + i : 5.0);
        c.commit_instance(modifier);
    }
    c.notify(handle(batch), 1, "");
}

// Per commit, the set-up included; the break-down is part of the cost.
void commit_and_break_down(benchmark::State& state, bool distinct) {
    const auto n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        auto batch = std::make_unique<svpwm_batch>();
        commit(*batch, n, distinct);
        benchmark::DoNotOptimize(batch->num_instances());
        state.PauseTiming();
        batch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    state.counters["per_commit"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(commit_and_break_down, identical, false)
    ->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(commit_and_break_down, distinct, true)
    ->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

void per_member(benchmark::State& state, double members) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * members));
    state.counters["per_member"] =
        benchmark::Counter(members, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void full_routine(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    svpwm_batch batch;
    commit(batch, n, false);
    korvi_test::svpwm_single_point frame(korvi_test::svpwm_varied_members(n));
    const korvi_routine routine = in_process_hooks().evaluation_routine(handle(batch), KORVI_EVAL_SINGLE_TIME_DOMAIN);
    for (auto _ : state) {
        frame.rewind();
        frame.evaluate(routine, handle(batch));
        benchmark::ClobberMemory();
    }
    per_member(state, n);
}
BENCHMARK(full_routine)->RangeMultiplier(10)->Range(1, 100000);

// The same law and the same 84 values per member, over flat arrays: no records, no index records.
void plain_loop(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    const auto members = korvi_test::svpwm_varied_members(n);
    std::vector<double> v, lambda;
    for (const auto& m : members) {
        v.insert(v.end(), m.v.begin(), m.v.end());
        lambda.push_back(m.lambda);
    }
    std::vector<double> values(6 * n), lambda_derivatives(6 * n), node_derivatives(72 * n);
    // The parameters are data, as they are for the routine, so the compiler cannot fold them.
    double vout_mag = 5.0, pwm_freq = 1000.0, dead_time = 0.001;
    benchmark::DoNotOptimize(vout_mag);
    benchmark::DoNotOptimize(pwm_freq);
    benchmark::DoNotOptimize(dead_time);
    for (auto _ : state) {
        const korvi::svpwm_period period = korvi::svpwm_period_of(pwm_freq);
        for (uint32_t m = 0; m < n; ++m) {
            const double* x = v.data() + 22 * m;
            const korvi::svpwm_law_results r = korvi::evaluate_svpwm_law(
                {x[0] - x[1], x[2] - x[3], x[4] - x[5], x[6] - x[7], x[20] - x[21], vout_mag, pwm_freq, dead_time},
                period);
            const double flat = lambda[m] * 0.0;
            for (uint32_t k = 0; k < 6; ++k) {
                values[6 * m + k] = r.gate[k] * lambda[m] + (x[9 + 2 * k] - x[8 + 2 * k]);
                lambda_derivatives[6 * m + k] = r.gate[k];
                double* row = node_derivatives.data() + 72 * m + 12 * k;
                for (uint32_t c = 0; c < 8; ++c) row[c] = flat;
                row[8] = -1.0;
                row[9] = 1.0;
                row[10] = flat;
                row[11] = flat;
            }
        }
        benchmark::ClobberMemory();
    }
    per_member(state, n);
}
BENCHMARK(plain_loop)->RangeMultiplier(10)->Range(1, 100000);

constexpr uint32_t points = 64;

void multi_point_routine(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    svpwm_batch batch;
    commit(batch, n, false);
    std::vector<std::vector<korvi_test::svpwm_member>> points_of(n);
    for (uint32_t p = 0; p < points; ++p) {
        const auto shifted = korvi_test::svpwm_varied_members(n, 0.1 * p);
        for (uint32_t m = 0; m < n; ++m) points_of[m].push_back(shifted[m]);
    }
    korvi_test::svpwm_multi_point frame(points_of, points);
    const korvi_routine routine = in_process_hooks().evaluation_routine(handle(batch), KORVI_EVAL_MULTIPLE_TIME_DOMAIN);
    for (auto _ : state) {
        frame.rewind();
        frame.evaluate(routine, handle(batch));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n * points);
    state.counters["per_member_point"] = benchmark::Counter(
        n * points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(multi_point_routine)->RangeMultiplier(10)->Range(1, 1000);

constexpr uint32_t shared_members = 20000;

// One batch for every host thread; each thread evaluates it on a frame of its own.
void threads_sharing_a_batch(benchmark::State& state) {
    static svpwm_batch* const shared = [] {
        auto* batch = new svpwm_batch;
        commit(*batch, shared_members, false);
        return batch;
    }();
    korvi_test::svpwm_single_point frame(korvi_test::svpwm_varied_members(shared_members));
    const korvi_routine routine = in_process_hooks().evaluation_routine(handle(*shared), KORVI_EVAL_SINGLE_TIME_DOMAIN);
    for (auto _ : state) {
        frame.rewind();
        frame.evaluate(routine, handle(*shared));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * shared_members);
}
BENCHMARK(threads_sharing_a_batch)->UseRealTime()->Apply([](benchmark::internal::Benchmark* b) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 1; t < cores; t *= 2) b->Threads(t);
    b->Threads(cores);
});

}  // namespace

BENCHMARK_MAIN();
