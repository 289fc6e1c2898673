/*
 * Times two filter routines on the same random signal over growing tap counts, then a whole PSK
 * synthesis at the largest tap count. The filter runs share one template that takes the routine as
 * a parameter, so they differ in nothing but the call under test. The synthesis run draws and maps
 * its symbols once, then times pulse design and assembly together.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "default_source.hpp"
#include "iq/assembly/linear_assembly.hpp"
#include "iq/bits/random_symbols.hpp"
#include "iq/filters/fft_filter.hpp"
#include "iq/filters/fir_filter.hpp"
#include "iq/pulses/pulse_shape.hpp"
#include "iq/pulses/raised_cosine.hpp"
#include "iq/symbols/psk_mapping.hpp"

namespace korvi::iq::bench {
namespace {

std::vector<double> uniform_values(std::size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> values(count);
    for (double& v : values) v = value(engine);
    return values;
}

// One branch of 100000 samples through either form, per tap count: where the FFT form overtakes.
template <void (*filter)(std::span<double>, std::span<const double>, double)>
void filter_branch(benchmark::State& state) {
    // Fixed seeds give both forms identical samples and taps at a given tap count, so their times
    // compare directly.
    const std::vector<double> input = uniform_values(100000, 1);
    const std::vector<double> taps = uniform_values(static_cast<std::size_t>(state.range(0)), 2);
    std::vector<double> signal;
    for (auto _ : state) {
        // The filter overwrites its argument, so each pass starts from a fresh copy; the copy is
        // timed too, equally for both forms.
        signal = input;
        filter(signal, taps, 1.0);
        benchmark::DoNotOptimize(signal.data());
    }
    // Items are input samples, whatever the tap count, so a falling rate shows what longer filters
    // cost.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void direct_form(benchmark::State& state) { filter_branch<fir_filter_in_place>(state); }
void fft_form(benchmark::State& state) { filter_branch<fft_filter_in_place>(state); }

// The default PSK source with the longest raised-cosine pulse, design and assembly, over
// range(0) symbols (10 samples each); range(1) is upChoice.
void longest_pulse_psk(benchmark::State& state) {
    double seed = 1;
    const std::vector<std::uint32_t> indices =
        draw_symbols(seed, alphabet_size, static_cast<std::int32_t>(state.range(0)));
    const waveform_timing timing = default_timing();
    const iq_symbols symbols = map_psk_symbols(indices, alphabet_size, 0.0);
    const upsampling_method method = state.range(1) == 0 ? upsampling_method::hold : upsampling_method::zero_stuffing;
    for (auto _ : state) {
        std::vector<double> taps;
        // The design starts from an empty vector within the loop, so its cost counts in every
        // pass.
        design_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, max_tap_count, roll_off);
        const iq_waveform waveform = assemble_linear_waveform(symbols, taps, timing, method, 0.0);
        benchmark::DoNotOptimize(waveform.i_samples.data());
    }
}

BENCHMARK(direct_form)->RangeMultiplier(2)->Range(128, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(fft_form)->RangeMultiplier(2)->Range(128, 4096)->Unit(benchmark::kMillisecond);
// The product gives six runs, three symbol counts by two methods, each timed over one pass; 600000
// symbols make about 6000000 samples.
BENCHMARK(longest_pulse_psk)->ArgsProduct({{10000, 100000, 600000}, {0, 1}})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace korvi::iq::bench
