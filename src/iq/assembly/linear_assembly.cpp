#include "iq/assembly/linear_assembly.hpp"

#include <algorithm>
#include <vector>

#include "iq/assembly/quadrature_delay.hpp"
#include "iq/assembly/side_by_side.hpp"
#include "iq/filters/shaped_branch.hpp"

namespace korvi::iq {

namespace {

// The symbols of one block: a block's points are mapped into windows that stay in the first-level
// cache, while a window's overlap with the next (the filter's rows) costs little against them.
constexpr std::size_t block_symbols = 512;

struct symbol_range {
    std::size_t first;
    std::size_t end;
};

symbol_range covering(symbol_range a, symbol_range b) {
    if (a.first == a.end) return b;
    if (b.first == b.end) return a;
    return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

// The polyphase road: I, Q and the time grid written together block by block, straight into the
// waveform, each block's points mapped once into two small windows. Blocks of samples on several
// threads each write their own samples, so the kernel clears every thread's pages on that thread.
class polyphase_assembly {
public:
    polyphase_assembly(const linear_symbols& symbols, const zero_stuffed_filter& i_filter,
                       const zero_stuffed_filter& q_filter, iq_waveform& waveform, std::size_t block_samples)
        : symbols_(symbols),
          i_filter_(i_filter),
          q_filter_(q_filter),
          waveform_(waveform),
          block_samples_(block_samples) {}

    // Samples first .. end − 1 of all three sequences, which must already have their size.
    void fill(std::size_t first, std::size_t end) const {
        std::vector<double> i_window, q_window;
        for (std::size_t at = first; at < end; at += block_samples_) {
            const std::size_t count = std::min(block_samples_, end - at);
            const auto [i_first, i_end] = i_filter_.symbols_met(at, count);
            const auto [q_first, q_end] = q_filter_.symbols_met(at, count);
            const symbol_range met = covering({i_first, i_end}, {q_first, q_end});
            i_window.resize(met.end - met.first);
            q_window.resize(met.end - met.first);
            symbols_.read(met.first, i_window, q_window);
            i_filter_.fill(waveform_.i_samples.data() + at, at, count, {i_window, met.first});
            q_filter_.fill(waveform_.q_samples.data() + at, at, count, {q_window, met.first});
            fill_time_grid(std::span<double>(waveform_.times).subspan(at, count), at, waveform_.sample_period);
        }
    }

private:
    const linear_symbols& symbols_;
    const zero_stuffed_filter& i_filter_;
    const zero_stuffed_filter& q_filter_;
    iq_waveform& waveform_;
    std::size_t block_samples_;
};

}  // namespace

iq_waveform assemble_linear_waveform(const linear_symbols& symbols, std::span<const double> taps,
                                     const waveform_timing& timing, upsampling_method method, double symbol_fraction,
                                     int threads) {
    const std::size_t symbol_count = symbols.size();
    const std::size_t samples = sample_count(symbol_count, timing.upfactor);
    const auto delay = static_cast<std::size_t>(quadrature_delay(timing.upfactor, symbol_fraction));
    const double gain =
        method == upsampling_method::zero_stuffing ? static_cast<double>(timing.upsampling_period) : 1.0;

    iq_waveform waveform;
    waveform.sample_period = timing.sample_period;
    const std::size_t length = samples + delay;
    const std::optional<zero_stuffed_filter> i_filter =
        branch_in_pieces(length, symbol_count, 0, samples, taps, timing, method, gain);
    const std::optional<zero_stuffed_filter> q_filter =
        branch_in_pieces(length, symbol_count, delay, samples, taps, timing, method, gain);
    if (i_filter && q_filter) {
        for (sample_vector* sequence : {&waveform.i_samples, &waveform.q_samples, &waveform.times})
            append_unwritten(*sequence, length);
        const std::size_t block_samples = block_symbols * static_cast<std::size_t>(timing.upsampling_period);
        const polyphase_assembly assembly(symbols, *i_filter, *q_filter, waveform, block_samples);
        const int team = length < side_by_side_samples ? 1 : std::max(threads, 1);
        // Whole blocks per thread, the last thread's share the shortest.
        const std::size_t blocks = (length + block_samples - 1) / block_samples;
        const std::size_t share = (blocks + static_cast<std::size_t>(team) - 1) / static_cast<std::size_t>(team);
        run_in_parallel(team, team, [&](std::ptrdiff_t member) {
            const std::size_t first = std::min(length, static_cast<std::size_t>(member) * share * block_samples);
            assembly.fill(first, std::min(length, first + share * block_samples));
        });
        return waveform;
    }

    const iq_symbols points = symbols.all();
    run_side_by_side(threads, length,
                     {[&] {
                          shape_branch(append_unwritten(waveform.i_samples, length), points.i, 0, samples, taps, timing,
                                       method, gain);
                      },
                      [&] {
                          shape_branch(append_unwritten(waveform.q_samples, length), points.q, delay, samples, taps,
                                       timing, method, gain);
                      },
                      [&] { build_time_grid(waveform.times, length, waveform.sample_period); }});
    return waveform;
}

iq_waveform assemble_linear_waveform(const iq_symbols& symbols, std::span<const double> taps,
                                     const waveform_timing& timing, upsampling_method method, double symbol_fraction,
                                     int threads) {
    return assemble_linear_waveform(linear_symbols(symbols), taps, timing, method, symbol_fraction, threads);
}

}  // namespace korvi::iq
