#include "iq/assembly/linear_assembly.hpp"

#include <algorithm>

#include "iq/assembly/quadrature_delay.hpp"
#include "iq/assembly/side_by_side.hpp"
#include "iq/filters/shaped_branch.hpp"

namespace korvi::iq {

iq_waveform assemble_linear_waveform(const iq_symbols& symbols, std::span<const double> taps,
                                     const waveform_timing& timing, upsampling_method method, double symbol_fraction,
                                     int threads) {
    const std::size_t symbol_count = std::min(symbols.i.size(), symbols.q.size());
    const std::size_t samples = sample_count(symbol_count, timing.upfactor);
    const auto delay = static_cast<std::size_t>(quadrature_delay(timing.upfactor, symbol_fraction));
    const double gain =
        method == upsampling_method::zero_stuffing ? static_cast<double>(timing.upsampling_period) : 1.0;

    iq_waveform waveform;
    waveform.sample_period = timing.sample_period;
    const std::size_t length = samples + delay;
    run_side_by_side(
        threads, length,
        {[&] { shape_branch(waveform.i_samples, length, symbols.i, 0, samples, taps, timing, method, gain); },
         [&] { shape_branch(waveform.q_samples, length, symbols.q, delay, samples, taps, timing, method, gain); },
         [&] { build_time_grid(waveform.times, length, waveform.sample_period); }});
    return waveform;
}

}  // namespace korvi::iq
