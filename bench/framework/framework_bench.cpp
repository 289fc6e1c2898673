// What the framework costs a host: commits and break-down of large batches through the C entries,
// svpwm's routines per member against a plain loop that computes the same law over flat arrays,
// the multi-point routine per member and point, and several host threads sharing one batch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "korvi/device_batch.hpp"
#include "models/svpwm/svpwm_model.hpp"
#include "portable_math/portable_math.hpp"
#include "ratio_reporter.hpp"
#include "support/in_process_hooks.hpp"
#include "support/svpwm_frames.hpp"

namespace {

using korvi_test::hook_table;
using korvi_test::in_process_hooks;
using svpwm_batch = korvi::device_batch<korvi::svpwm>;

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
    c.notify(handle(batch), KORVI_EVENT_BREAK_DOWN, "");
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
// A single run of these moved by a factor of 1.5 from one to the next on a shared machine, the
// small batches as much as the large ones: they take the median of nine short repetitions. The
// repetitions as the runs' names carry them.
const std::string commit_repetitions = "/min_time:0.200/repeats:9";
void commit_sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)
        ->Range(1000, 100000)
        ->Complexity(benchmark::oNLogN)
        ->Repetitions(9)
        ->MinTime(0.2)
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(commit_and_break_down, identical, false)->Apply(commit_sizes);
BENCHMARK_CAPTURE(commit_and_break_down, distinct, true)->Apply(commit_sizes);

// The cost per distinct commit at 10^5 against 10^3, both sizes in turns within each iteration (a
// hundred batches of 10^3, then one of 10^5), so that both see the same state of the machine: timed
// seconds apart, the same size moved by a factor of 1.5 between spans while the machine's speed
// drifted. The counter `ratio` is the per-commit time at 10^5 over that at 10^3.
double seconds_to_commit_and_break_down(uint32_t n) {
    auto batch = std::make_unique<svpwm_batch>();
    const auto start = std::chrono::steady_clock::now();
    commit(*batch, n, true);
    benchmark::DoNotOptimize(batch->num_instances());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count();
}
void distinct_commits_in_turns(benchmark::State& state) {
    constexpr uint32_t small = 1000, large = 100000;
    double small_seconds = 0.0, large_seconds = 0.0;
    for (auto _ : state) {
        for (uint32_t k = 0; k < large / small; ++k) small_seconds += seconds_to_commit_and_break_down(small);
        large_seconds += seconds_to_commit_and_break_down(large);
    }
    // As many commits of each size, so the ratio of the sums is the ratio per commit.
    state.counters["ratio"] = large_seconds / small_seconds;
    // Each size's time per commit, in ns, to tell which of them moved.
    const double commits = static_cast<double>(state.iterations()) * large;
    state.counters["ns_1000"] = 1e9 * small_seconds / commits;
    state.counters["ns_100000"] = 1e9 * large_seconds / commits;
}
BENCHMARK(distinct_commits_in_turns)->Repetitions(9)->MinTime(0.2)->Unit(benchmark::kMillisecond);

void per_member(benchmark::State& state, double members) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * members));
    state.counters["per_member"] =
        benchmark::Counter(members, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Members drawn at random: reference angle, amplitude (over-modulation included), bus voltage, carrier,
// lambda and terminal voltages, so that no branch predictor learns the sequence of sectors and gates.
std::vector<korvi_test::svpwm_member> random_members(uint32_t n, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<korvi_test::svpwm_member> members;
    for (uint32_t m = 0; m < n; ++m) {
        const double angle = 6.283185307179586 * unit(random);
        const double amplitude = 1.2 * unit(random);
        korvi_test::svpwm_member member =
            korvi_test::svpwm_inputs(amplitude * std::cos(angle), amplitude * std::cos(angle - 2.0943951),
                                     amplitude * std::cos(angle + 2.0943951), 1.5 + unit(random), unit(random),
                                     0.5 + unit(random), unit(random) - 0.5);
        for (uint32_t k = 0; k < 12; ++k) member.v[8 + k] = unit(random) - 0.5;
        members.push_back(member);
    }
    return members;
}

// One single-point routine over n random members: kind 0 (op_no_diff_t, every stamp) or kind 1
// (no_diff_t_rhs, the values alone).
void single_point_routine(benchmark::State& state, uint32_t kind) {
    const auto n = static_cast<uint32_t>(state.range(0));
    svpwm_batch batch;
    commit(batch, n, false);
    korvi_test::svpwm_single_point frame(random_members(n, 1));
    const korvi_routine routine = in_process_hooks().evaluation_routine(handle(batch), kind);
    for (auto _ : state) {
        frame.rewind();
        frame.evaluate(routine, handle(batch));
        benchmark::ClobberMemory();
    }
    per_member(state, n);
}
void full_routine(benchmark::State& state) { single_point_routine(state, KORVI_EVAL_OP_NO_DIFF_T); }
void rhs_routine(benchmark::State& state) { single_point_routine(state, KORVI_EVAL_NO_DIFF_T_RHS); }
// 640 and 64000 members hold as many member-points as the multi-point routine's 10 and 1000 members.
BENCHMARK(full_routine)->RangeMultiplier(10)->Range(1, 100000)->Arg(640)->Arg(64000);
BENCHMARK(rhs_routine)->Arg(1000)->Arg(100000);

// The transcendental functions of a plain loop: the library's scalar ones, which give its bits, or
// glibc's libm, which a hand-written simulator model would call.
struct portable_functions {
    static double atan(double x) { return korvi::portable_atan(x); }
    static double sin(double x) { return korvi::portable_sin(x); }
};
struct libm_functions {
    static double atan(double x) { return std::atan(x); }
    static double sin(double x) { return std::sin(x); }
};

// The space-vector law written out once more, step by step, independently of the library's own law
// function, with the zero-bus guard; with portable_functions both sides compute the same bits.
// Writes the six gate levels.
template <class Math>
void plain_law(const double* x, double vout_mag, double pwm_freq, double dead_time, double* gate) {
    constexpr double half_turn = 3.14159265;
    const double va = x[0] - x[1], vb = x[2] - x[3], vc = x[4] - x[5], vdc = x[6] - x[7], vtr = x[20] - x[21];
    const double r3 = std::sqrt(3.0);
    const double alpha = (2.0 / 3.0 * va - 1.0 / 3.0 * vb) - 1.0 / 3.0 * vc;
    const double beta = (0.0 * va + (1.0 / r3) * vb) - (1.0 / r3) * vc;
    const double magnitude = std::sqrt(beta * beta + alpha * alpha);
    double theta = 0.0;
    if (alpha > 0.0) {
        theta = Math::atan(beta / alpha);
    } else if (alpha < 0.0) {
        theta = Math::atan(beta / alpha) + (beta >= 0.0 ? half_turn : -half_turn);
    } else if (beta > 0.0) {
        theta = 1.570796325;
    } else if (beta < 0.0) {
        theta = -1.570796325;
    }
    const double phi = (theta * 0.15915482422145438) * 360.0;
    const double n = phi > 0.0 && phi <= 60.0        ? 1.0
                     : phi > 60.0 && phi <= 120.0    ? 2.0
                     : phi > 120.0 && phi <= 180.0   ? 3.0
                     : phi > -180.0 && phi <= -120.0 ? 4.0
                     : phi > -120.0 && phi <= -60.0  ? 5.0
                                                     : 6.0;
    const double ts = 1.0 / pwm_freq;
    const bool bus_on = vdc > 0.0;
    double modulation = bus_on ? (magnitude * (1.0 / vdc)) * r3 : 0.0;
    if (!(modulation <= 1e6)) modulation = magnitude > 0.0 ? 1e6 : 0.0;
    const double mag = modulation * ts;
    const double ta = mag * Math::sin(n * half_turn / 3.0 - theta);
    const double tb = mag * Math::sin(theta - (n - 1.0) * half_turn / 3.0);
    const double h = ((ts - ta) - tb) * 0.5;
    double odd[3];
    switch (static_cast<int>(n)) {
        case 1: odd[0] = ta + tb + h, odd[1] = tb + h, odd[2] = h; break;
        case 2: odd[0] = ta + h, odd[1] = ta + tb + h, odd[2] = h; break;
        case 3: odd[0] = h, odd[1] = ta + tb + h, odd[2] = tb + h; break;
        case 4: odd[0] = h, odd[1] = ta + h, odd[2] = ta + tb + h; break;
        case 5: odd[0] = tb + h, odd[1] = h, odd[2] = ta + tb + h; break;
        default: odd[0] = ta + tb + h, odd[1] = h, odd[2] = ta + h; break;
    }
    for (int leg = 0; leg < 3; ++leg) {
        gate[2 * leg] = bus_on && (ts - odd[leg]) * (1.0 / ts) <= vtr ? vout_mag : 0.0;
        gate[2 * leg + 1] = bus_on && (ts - (odd[leg] + dead_time)) * (1.0 / ts) > vtr ? vout_mag : 0.0;
    }
}

// The same law and the same 84 values per member (or the 6 values alone), over flat arrays: no
// records, no index records.
template <class Math, bool derivatives>
void plain_loop(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    const auto members = random_members(n, 1);
    std::vector<double> v, lambda;
    for (const auto& m : members) {
        v.insert(v.end(), m.v.begin(), m.v.end());
        lambda.push_back(m.lambda);
    }
    std::vector<double> values(6 * n), lambda_derivatives(6 * n), node_derivatives(72 * n);
    // The parameters are data, as they are for the routine, so the compiler cannot fold them: read
    // through volatile, since DoNotOptimize on a double held in a register leaves garbage in it with
    // this version of the benchmark library. They are those of a new instance with vout_mag 5.
    static volatile double parameters[3] = {5.0, 1000.0, 0.001};
    const double vout_mag = parameters[0], pwm_freq = parameters[1], dead_time = parameters[2];
    for (auto _ : state) {
        for (uint32_t m = 0; m < n; ++m) {
            const double* x = v.data() + 22 * m;
            double gate[6];
            plain_law<Math>(x, vout_mag, pwm_freq, dead_time, gate);
            const double flat = lambda[m] * 0.0;
            for (uint32_t k = 0; k < 6; ++k) {
                values[6 * m + k] = gate[k] * lambda[m] + (x[9 + 2 * k] - x[8 + 2 * k]);
                if (!derivatives) continue;
                lambda_derivatives[6 * m + k] = gate[k];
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
    // Both sides compute the same values: the routine's, over the same members, bit for bit; libm's
    // functions are not the library's, so its bits may differ.
    if (std::is_same_v<Math, libm_functions>) return per_member(state, n);
    svpwm_batch batch;
    commit(batch, n, false);
    korvi_test::svpwm_single_point frame(members);
    frame.evaluate(in_process_hooks().evaluation_routine(handle(batch), KORVI_EVAL_SINGLE_TIME_DOMAIN), handle(batch));
    if (std::memcmp(frame.stamps[0].data(), values.data(), values.size() * sizeof(double)) != 0) {
        state.SkipWithError("the plain loop's values differ from the routine's");
    }
    per_member(state, n);
}

// The plain loop on glibc's libm, reading what the routine reads where it lies: each member's voltages
// through its index record into the solution, whose blocks lie in reverse order, and lambda through it
// into the sources; its 84 values go to the stamps' arrays the routine writes, member after member.
// Against the flat plain loop this is what the host's layout alone costs a plain loop.
void host_layout_loop_libm(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    const auto members = random_members(n, 1);
    korvi_test::svpwm_single_point frame(members);
    static volatile double parameters[3] = {5.0, 1000.0, 0.001};  // as the plain loop's
    const double vout_mag = parameters[0], pwm_freq = parameters[1], dead_time = parameters[2];
    const double* solution = frame.solution.data();
    const double* sources = frame.sources.data();
    double* values = frame.stamps[0].data();
    double* lambda_derivatives = frame.stamps[2].data();
    double* node_derivatives = frame.stamps[3].data();
    for (auto _ : state) {
        for (uint32_t m = 0; m < n; ++m) {
            const uint32_t* record = frame.indices.data() + korvi_test::svpwm_record * m;
            // Gathered into the flat loop's form, so that both run the law's one compiled body.
            double x[korvi_test::svpwm_nodes];
            for (uint32_t t = 0; t < korvi_test::svpwm_nodes; ++t) x[t] = solution[record[8 + t]];
            const double lambda = sources[record[6]];
            double gate[6];
            plain_law<libm_functions>(x, vout_mag, pwm_freq, dead_time, gate);
            const double flat = lambda * 0.0;
            for (uint32_t k = 0; k < 6; ++k) {
                values[6 * m + k] = gate[k] * lambda + (x[9 + 2 * k] - x[8 + 2 * k]);
                lambda_derivatives[6 * m + k] = gate[k];
                double* row = node_derivatives + 72 * m + 12 * k;
                for (uint32_t c = 0; c < 8; ++c) row[c] = flat;
                row[8] = -1.0;
                row[9] = 1.0;
                row[10] = flat;
                row[11] = flat;
            }
        }
        benchmark::ClobberMemory();
    }
    // The same inputs, so the same values as the flat loop's on the same functions.
    double gate[6];
    for (uint32_t m = 0; m < n; ++m) {
        plain_law<libm_functions>(members[m].v.data(), vout_mag, pwm_freq, dead_time, gate);
        for (uint32_t k = 0; k < 6; ++k) {
            const double value = gate[k] * members[m].lambda + (members[m].v[9 + 2 * k] - members[m].v[8 + 2 * k]);
            if (std::memcmp(&value, &values[6 * m + k], sizeof value) != 0 ||
                std::memcmp(&gate[k], &lambda_derivatives[6 * m + k], sizeof value) != 0) {
                return state.SkipWithError("the loop on the host's arrays reads other inputs than the flat loop");
            }
        }
    }
    per_member(state, n);
}
void plain_loop(benchmark::State& state) { plain_loop<portable_functions, true>(state); }
void plain_loop_libm(benchmark::State& state) { plain_loop<libm_functions, true>(state); }
void plain_rhs_loop_libm(benchmark::State& state) { plain_loop<libm_functions, false>(state); }
BENCHMARK(plain_loop)->RangeMultiplier(10)->Range(1, 100000);
BENCHMARK(plain_loop_libm)->Arg(1000)->Arg(100000);
BENCHMARK(plain_rhs_loop_libm)->Arg(1000)->Arg(100000);
BENCHMARK(host_layout_loop_libm)->Arg(1000)->Arg(100000);

constexpr uint32_t points = 64;

void multi_point_routine(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    svpwm_batch batch;
    commit(batch, n, false);
    std::vector<std::vector<korvi_test::svpwm_member>> points_of(n);
    for (uint32_t p = 0; p < points; ++p) {
        const auto shifted = random_members(n, 1 + p);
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
    state.counters["per_member_point"] =
        benchmark::Counter(n * points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

int main(int argc, char** argv) {
    return korvi_bench::run_with_ratios(argc, argv,
                                        {{"svpwm kind 0 / plain loop on glibc's libm, 1000 members",
                                          "full_routine/1000",
                                          {"plain_loop_libm/1000"},
                                          1.05},
                                         {"svpwm kind 0 / plain loop on glibc's libm, 100000 members",
                                          "full_routine/100000",
                                          {"plain_loop_libm/100000"},
                                          1.05},
                                         {"plain loop on the host's arrays / flat plain loop, libm, 100000 members",
                                          "host_layout_loop_libm/100000",
                                          {"plain_loop_libm/100000"},
                                          1.05},
                                         {"svpwm kind 0 / plain loop on the host's arrays, libm, 100000 members",
                                          "full_routine/100000",
                                          {"host_layout_loop_libm/100000"},
                                          1.05},
                                         {"svpwm kind 1 / plain loop of the values on glibc's libm, 1000 members",
                                          "rhs_routine/1000",
                                          {"plain_rhs_loop_libm/1000"},
                                          1.05},
                                         {"svpwm kind 1 / plain loop of the values on glibc's libm, 100000 members",
                                          "rhs_routine/100000",
                                          {"plain_rhs_loop_libm/100000"},
                                          1.05},
                                         {"svpwm kind 0 / plain loop on the library's scalar functions, 1000 members",
                                          "full_routine/1000",
                                          {"plain_loop/1000"},
                                          1.05},
                                         {"svpwm kind 0 / plain loop on the library's scalar functions, 100000 members",
                                          "full_routine/100000",
                                          {"plain_loop/100000"},
                                          1.05},
                                         {"multi-point per member-point, 10 x 64 / single-point per member, 640",
                                          "multi_point_routine/10",
                                          {"full_routine/640"},
                                          1.05},
                                         {"multi-point per member-point, 1000 x 64 / single-point per member, 64000",
                                          "multi_point_routine/1000",
                                          {"full_routine/64000"},
                                          1.05},
                                         {"distinct commit + break-down per commit, 100000 / 1000, in turns",
                                          "distinct_commits_in_turns" + commit_repetitions,
                                          {},
                                          1.3,
                                          "ratio"}});
}
