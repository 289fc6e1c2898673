// One instance commit of each I/Q source, from validation to the hand-off, for stop times of 10^3 to
// 10^6 symbols, against the bound that no commit can beat: allocating the three vectors it hands over
// and writing each sample once, plus for PSK and QAM the filter's multiply-adds. Two hosts: one that
// copies each table it receives (freeing the copies between commits is not timed), and one that plays
// the library's tables in place and copies nothing, so that the commit's own cost shows.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "iq/bits/crt_random.hpp"
#include "iq/sample_storage.hpp"
#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "multiply_add_rate.hpp"
#include "portable_math/portable_math.hpp"
#include "portable_math/vector_math.hpp"
#include "ratio_reporter.hpp"
#include "support/batch_driver.hpp"
#include "support/fake_host.hpp"
#include "support/in_process_hooks.hpp"

namespace korvi_test {
namespace {

// Two bits per symbol at the default 1228800 bit/s; half a period more gives exactly n symbols.
double stop_time_for(int64_t symbols) { return (static_cast<double>(symbols) - 0.5) * 2.0 / 1228800.0; }

const settings defaults{};
const settings taps_49_upfactor_8{{"nTaps", 49.0}, {"upfactor", 8.0}};

// The threads a host that shares large syntheses announces.
constexpr int host_threads = 4;

// A batch of model M with its model card, and the host it commits to.
template <class M>
struct commit_rig {
    commit_rig(bool copying_host, int threads, int64_t symbols) {
        host.copy_vectors = copying_host;
        host.num_threads = threads;
        host.install(driver.batch, in_process_hooks().set_host_callback);
        card = driver.add_model();
        host.stop_time = stop_time_for(symbols);
    }

    fake_host host;
    korvi::device_batch<M> batch;
    batch_driver driver{in_process_hooks(), static_cast<korvi::device_batch_base*>(&batch)};
    uint32_t card = KORVI_NONE;
};

template <class M>
void commit(benchmark::State& state, const settings& parameters, bool copying_host, int threads = 1) {
    commit_rig<M> rig(copying_host, threads, state.range(0));
    fake_host& host = rig.host;
    batch_driver& driver = rig.driver;
    const uint32_t card = rig.card;
    size_t samples = 0;
    for (auto _ : state) {
        if (driver.add_instance(card, parameters) == KORVI_NONE) {
            state.SkipWithError("the commit was rejected");
            break;
        }
        state.PauseTiming();
        samples = host.instances.front()->find("I_t")->count;
        host.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["handed_MB"] = 3.0 * 8.0 * static_cast<double>(samples) / 1e6;
}

void psk_commit(benchmark::State& state) { commit<korvi::psk_iq_source>(state, defaults, true); }
void qam_commit(benchmark::State& state) { commit<korvi::qam_iq_source>(state, defaults, true); }
void cpm_commit(benchmark::State& state) { commit<korvi::cpm_iq_source>(state, defaults, true); }

BENCHMARK(psk_commit)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(qam_commit)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(cpm_commit)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void psk_in_place(benchmark::State& state, const settings& p) { commit<korvi::psk_iq_source>(state, p, false); }
void qam_in_place(benchmark::State& state, const settings& p) { commit<korvi::qam_iq_source>(state, p, false); }
void cpm_in_place(benchmark::State& state, const settings& p) { commit<korvi::cpm_iq_source>(state, p, false); }

void psk_threaded(benchmark::State& state, const settings& p) {
    commit<korvi::psk_iq_source>(state, p, false, host_threads);
}
void qam_threaded(benchmark::State& state, const settings& p) {
    commit<korvi::qam_iq_source>(state, p, false, host_threads);
}
void cpm_threaded(benchmark::State& state, const settings& p) {
    commit<korvi::cpm_iq_source>(state, p, false, host_threads);
}

#define KORVI_IN_PLACE(model)                                                   \
    BENCHMARK_CAPTURE(model##_in_place, defaults, defaults)                     \
        ->RangeMultiplier(10)                                                   \
        ->Range(1000, 1000000)                                                  \
        ->Unit(benchmark::kMillisecond);                                        \
    BENCHMARK_CAPTURE(model##_in_place, taps_49_upfactor_8, taps_49_upfactor_8) \
        ->RangeMultiplier(10)                                                   \
        ->Range(1000, 1000000)                                                  \
        ->Unit(benchmark::kMillisecond)
KORVI_IN_PLACE(psk);
KORVI_IN_PLACE(qam);
KORVI_IN_PLACE(cpm);

// The same in-place commits with the host announcing host_threads threads.
#define KORVI_THREADED(model)                                                                                          \
    BENCHMARK_CAPTURE(model##_threaded, defaults, defaults)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(model##_threaded, taps_49_upfactor_8, taps_49_upfactor_8)                                        \
        ->Arg(100000)                                                                                                  \
        ->Arg(1000000)                                                                                                 \
        ->Unit(benchmark::kMillisecond)
KORVI_THREADED(psk);
KORVI_THREADED(qam);
KORVI_THREADED(cpm);

// Three vectors of symbols × upfactor samples in the commit's own storage, reserved as the commit reserves them (huge
// pages advised), each sample written once, then freed.
void allocate_and_touch(benchmark::State& state) {
    const auto samples = static_cast<size_t>(state.range(0) * state.range(1));
    for (auto _ : state) {
        korvi::iq::sample_vector vectors[3];
        for (korvi::iq::sample_vector& v : vectors) {
            korvi::iq::reserve_samples(v, samples);
            v.insert(v.end(), samples, 1.0);
            benchmark::DoNotOptimize(v.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
}
BENCHMARK(allocate_and_touch)->ArgsProduct({{1000, 10000, 100000, 1000000}, {8, 10}})->Unit(benchmark::kMillisecond);

// The polyphase filter's multiply-adds at this machine's FMA-free vector rate: after zero stuffing each
// of the two branches meets N / Us taps per sample (each tap once per symbol period). Arguments:
// symbols, upfactor, taps; items are samples, as in the commits.
void filter_multiply_adds(benchmark::State& state) {
    const auto samples = static_cast<size_t>(state.range(0) * state.range(1));
    const double per_sample = 2.0 * static_cast<double>(state.range(2)) / static_cast<double>(state.range(1));
    const auto count = static_cast<size_t>(per_sample * static_cast<double>(samples));
    for (auto _ : state) benchmark::DoNotOptimize(multiply_adds(count));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
}
BENCHMARK(filter_multiply_adds)
    ->Args({100000, 10, 31})
    ->Args({1000000, 10, 31})
    ->Args({100000, 8, 49})
    ->Args({1000000, 8, 49})
    ->Unit(benchmark::kMillisecond);

// A PSK or QAM commit on one thread and its bound, timed in turns within each iteration (which goes
// first alternates), so that the machine's drift and the kernel's slow spells of fresh huge pages hit
// both alike: timed seconds apart, the bound alone moved by up to ten times between runs. The bound is
// that of allocate_and_touch and filter_multiply_adds: the three vectors of the commit's own sample
// count reserved with the commit's huge-page advice and each sample written once, then the filter's
// multiply-adds at the FMA-free vector rate. Freeing is left out of both. Counters: `ratio`, commit
// time over bound time, and each part in ns per sample.
template <class M>
void commit_against_bound(benchmark::State& state, const settings& parameters, int64_t upfactor, int64_t taps) {
    commit_rig<M> rig(false, 1, state.range(0));
    fake_host& host = rig.host;
    batch_driver& driver = rig.driver;
    const uint32_t card = rig.card;
    if (driver.add_instance(card, parameters) == KORVI_NONE) {
        state.SkipWithError("the commit was rejected");
        return;
    }
    const size_t samples = host.instances.front()->find("I_t")->count;
    host.clear();
    const auto multiply_add_count = static_cast<size_t>(2.0 * static_cast<double>(taps) /
                                                        static_cast<double>(upfactor) * static_cast<double>(samples));
    using clock = std::chrono::steady_clock;
    const auto commit_seconds = [&] {
        const auto start = clock::now();
        const bool committed = driver.add_instance(card, parameters) != KORVI_NONE;
        const std::chrono::duration<double> spent = clock::now() - start;
        host.clear();
        return committed ? spent.count() : -1.0;
    };
    double touch_seconds = 0.0, multiply_add_seconds = 0.0;
    const auto bound_seconds = [&] {
        korvi::iq::sample_vector vectors[3];
        const auto start = clock::now();
        for (korvi::iq::sample_vector& v : vectors) {
            korvi::iq::reserve_samples(v, samples);
            v.insert(v.end(), samples, 1.0);
            benchmark::DoNotOptimize(v.data());
        }
        benchmark::ClobberMemory();
        const auto touched = clock::now();
        benchmark::DoNotOptimize(multiply_adds(multiply_add_count));
        const auto end = clock::now();
        touch_seconds += std::chrono::duration<double>(touched - start).count();
        multiply_add_seconds += std::chrono::duration<double>(end - touched).count();
        return std::chrono::duration<double>(end - start).count();
    };
    double commit_total = 0.0, bound_total = 0.0;
    bool commit_first = true;
    for (auto _ : state) {
        const double bound_before = commit_first ? 0.0 : bound_seconds();
        const double commit = commit_seconds();
        const double bound_after = commit_first ? bound_seconds() : 0.0;
        if (commit < 0.0) {
            state.SkipWithError("the commit was rejected");
            break;
        }
        commit_total += commit;
        bound_total += bound_before + bound_after;
        commit_first = !commit_first;
    }
    const double per_sample = 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(samples));
    state.counters["ratio"] = commit_total / bound_total;
    state.counters["ns_commit"] = commit_total * per_sample;
    state.counters["ns_touch"] = touch_seconds * per_sample;
    state.counters["ns_multiply_adds"] = multiply_add_seconds * per_sample;
}
void psk_against_bound(benchmark::State& state) {
    commit_against_bound<korvi::psk_iq_source>(state, taps_49_upfactor_8, 8, 49);
}
void qam_against_bound(benchmark::State& state) { commit_against_bound<korvi::qam_iq_source>(state, defaults, 10, 31); }
// The median of nine repetitions, as the runs' names carry them.
const std::string in_turns_repetitions = "/1000000/min_time:1.000/repeats:9";
BENCHMARK(psk_against_bound)->Arg(1000000)->Repetitions(9)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(qam_against_bound)->Arg(1000000)->Repetitions(9)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// One sincos of CPM-like phases (a random walk), in the cache, through the vector build the CPU runs:
// the computation CPM adds to every sample.
void sincos(benchmark::State& state) {
    std::vector<double> phases(4096);
    korvi::iq::crt_random random(1);
    double phase = 0.0;
    for (double& p : phases) p = phase += (static_cast<double>(random.next()) / 32767.0 - 0.5) * 0.6;
    std::vector<double> i(phases.size()), q(phases.size());
    for (auto _ : state) {
        korvi::portable_sincos(phases.data(), phases.size(), q.data(), i.data());
        benchmark::DoNotOptimize(i.data());
        benchmark::DoNotOptimize(q.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(phases.size()));
}
BENCHMARK(sincos);

std::vector<korvi_bench::ratio> goals() {
    std::vector<korvi_bench::ratio> ratios;
    for (const char* config : {"defaults", "taps_49_upfactor_8"}) {
        const std::string upfactor = std::string(config) == "defaults" ? "10" : "8";
        const std::string taps = std::string(config) == "defaults" ? "31" : "49";
        for (const char* symbols : {"100000", "1000000"}) {
            const std::string bound = "allocate_and_touch/" + std::string(symbols) + "/" + upfactor;
            const std::string filter = "filter_multiply_adds/" + std::string(symbols) + "/" + upfactor + "/" + taps;
            for (const char* model : {"psk", "qam"}) {
                const std::string run = std::string(model) + "_in_place/" + config + "/" + symbols;
                ratios.push_back({run + " / (allocate-and-touch + multiply-adds)", run, {bound, filter}, 1.3});
            }
            const std::string run = std::string("cpm_in_place/") + config + "/" + symbols;
            ratios.push_back({run + " / (allocate-and-touch + sincos)", run, {bound, "sincos"}, 2.0});
            for (const char* model : {"psk", "qam", "cpm"}) {
                const std::string threaded = std::string(model) + "_threaded/" + config + "/" + symbols;
                const std::string single = std::string(model) + "_in_place/" + config + "/" + symbols;
                if (std::string(model) == "cpm") {
                    ratios.push_back({threaded + " / (allocate-and-touch + sincos)", threaded, {bound, "sincos"}, 2.0});
                } else {
                    ratios.push_back(
                        {threaded + " / (allocate-and-touch + multiply-adds)", threaded, {bound, filter}, 1.3});
                }
                ratios.push_back({threaded + " / single thread", threaded, {single}, 1.0});
            }
        }
    }
    ratios.push_back({"psk 10^6, 49 taps, upfactor 8 / (allocate-and-touch + multiply-adds), in turns",
                      "psk_against_bound" + in_turns_repetitions,
                      {},
                      1.3,
                      "ratio"});
    ratios.push_back({"qam 10^6, defaults / (allocate-and-touch + multiply-adds), in turns",
                      "qam_against_bound" + in_turns_repetitions,
                      {},
                      1.3,
                      "ratio"});
    return ratios;
}

}  // namespace
}  // namespace korvi_test

int main(int argc, char** argv) {
    // Every waveform-sized buffer comes fresh from the kernel, as in a simulator's first commit, for the
    // commits and the bound alike; glibc would otherwise keep freed buffers of up to 32 MB for the next
    // run, so that the smaller sizes would measure no page faults and the larger ones all of them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::AddCustomContext("vector build", korvi::vector_build_name(korvi::active_vector_build()));
    benchmark::AddCustomContext("multiply-add build", korvi_test::multiply_add_build());
    return korvi_bench::run_with_ratios(argc, argv, korvi_test::goals());
}
