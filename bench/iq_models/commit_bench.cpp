// One instance commit of each I/Q source with its default parameters, from validation to the
// hand-off, for stop times of 10^3 to 10^6 symbols. The fake host copies each table it receives, as
// a host that keeps the waveform does; freeing those copies between commits is not timed.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "support/batch_driver.hpp"
#include "support/fake_host.hpp"
#include "support/in_process_hooks.hpp"

namespace korvi_test {
namespace {

// Two bits per symbol at the default 1228800 bit/s; half a period more gives exactly n symbols.
double stop_time_for(int64_t symbols) { return (static_cast<double>(symbols) - 0.5) * 2.0 / 1228800.0; }

template <class M>
void commit_defaults(benchmark::State& state) {
    fake_host host;
    korvi::device_batch<M> batch;
    batch_driver driver(in_process_hooks(), static_cast<korvi::device_batch_base*>(&batch));
    host.install(driver.batch, in_process_hooks().set_host_callback);
    const uint32_t card = driver.add_model();
    host.stop_time = stop_time_for(state.range(0));
    size_t samples = 0;
    for (auto _ : state) {
        if (driver.add_instance(card) == KORVI_NONE) {
            state.SkipWithError("the commit was rejected");
            break;
        }
        state.PauseTiming();
        samples = host.instances.front()->find("I_t")->vector.size();
        host.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples));
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["handed_MB"] = 3.0 * 8.0 * static_cast<double>(samples) / 1e6;
}

void psk_commit(benchmark::State& state) { commit_defaults<korvi::psk_iq_source>(state); }
void qam_commit(benchmark::State& state) { commit_defaults<korvi::qam_iq_source>(state); }
void cpm_commit(benchmark::State& state) { commit_defaults<korvi::cpm_iq_source>(state); }

BENCHMARK(psk_commit)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(qam_commit)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(cpm_commit)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvi_test

BENCHMARK_MAIN();
