#include <benchmark/benchmark.h>

#include <vector>

#include "default_source.hpp"
#include "iq/assembly/cpm_assembly.hpp"
#include "iq/assembly/linear_assembly.hpp"
#include "iq/bits/random_symbols.hpp"
#include "iq/symbols/cpm_mapping.hpp"
#include "iq/symbols/psk_mapping.hpp"
#include "iq/symbols/qam_mapping.hpp"

namespace korvi::iq::bench {
namespace {

// The synthesis from drawn symbol indices to the finished waveform: taps, mapping, assembly and time
// grid, as one instance commit runs it. Drawing the indices is left out, as is the hand-off.
template <typename synthesis>
void run_pipeline(benchmark::State& state, const filter_setup& setup, synthesis synthesise) {
    double seed = 1;
    const std::vector<std::uint32_t> indices =
        draw_symbols(seed, alphabet_size, static_cast<std::int32_t>(state.range(0)));
    // Computed once outside the loop, from the same set-up as the taps, so the rates behind the
    // pulse and the assembly agree.
    const waveform_timing timing = default_timing(setup);
    std::size_t samples = 0;
    for (auto _ : state) {
        // The taps are an argument evaluated anew in each pass, which is what puts their design
        // inside the measured time.
        const iq_waveform waveform = synthesise(indices, default_taps(setup), timing);
        // The inputs never change between passes, so the last pass's size stands for each of them
        // in the item count below.
        samples = waveform.i_samples.size();
        benchmark::DoNotOptimize(waveform.i_samples.data());
        benchmark::DoNotOptimize(waveform.q_samples.data());
        benchmark::DoNotOptimize(waveform.times.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples));
    state.counters["samples"] = static_cast<double>(samples);
}

void psk_pipeline(benchmark::State& state, const filter_setup& setup) {
    run_pipeline(state, setup, [](const auto& indices, const std::vector<double>& taps, const waveform_timing& timing) {
        return assemble_linear_waveform(map_psk_symbols(indices, alphabet_size, 0.0), taps, timing,
                                        upsampling_method::zero_stuffing, 0.0);
    });
}

void qam_pipeline(benchmark::State& state, const filter_setup& setup) {
    // Unlike the PSK mapping, this one also takes the bits per symbol and the level spacing;
    // assembly is the same linear one.
    run_pipeline(state, setup, [](const auto& indices, const std::vector<double>& taps, const waveform_timing& timing) {
        return assemble_linear_waveform(map_qam_symbols(indices, alphabet_size, bits_per_symbol, level_spacing), taps,
                                        timing, upsampling_method::zero_stuffing, 0.0);
    });
}

void cpm_pipeline(benchmark::State& state, const filter_setup& setup) {
    run_pipeline(state, setup, [](const auto& indices, const std::vector<double>& taps, const waveform_timing& timing) {
        // The last argument here is the modulation index, where the linear assembly of the other
        // two takes 0.0.
        return assemble_cpm_waveform(map_cpm_symbols(indices, alphabet_size), taps, timing,
                                     upsampling_method::zero_stuffing, modulation_index);
    });
}

// Each set-up name is written twice: first as the label in the benchmark's name, then as the
// filter_setup passed to the function, so psk gives psk_pipeline/defaults. The sizes are 1000,
// 10000, 100000 and 1000000 symbols. The body ends without a semicolon, which the line using the
// macro supplies.
#define KORVI_PIPELINE(model)                                                   \
    BENCHMARK_CAPTURE(model##_pipeline, defaults, defaults)                     \
        ->RangeMultiplier(10)                                                   \
        ->Range(1000, 1000000)                                                  \
        ->Unit(benchmark::kMillisecond);                                        \
    BENCHMARK_CAPTURE(model##_pipeline, taps_49_upfactor_8, taps_49_upfactor_8) \
        ->RangeMultiplier(10)                                                   \
        ->Range(1000, 1000000)                                                  \
        ->Unit(benchmark::kMillisecond)
KORVI_PIPELINE(psk);
KORVI_PIPELINE(qam);
KORVI_PIPELINE(cpm);

}  // namespace
}  // namespace korvi::iq::bench

BENCHMARK_MAIN();
