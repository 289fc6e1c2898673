#include "iq/assembly/cpm_assembly.hpp"

#include <algorithm>

#include "iq/assembly/phase_accumulation.hpp"
#include "iq/assembly/side_by_side.hpp"
#include "iq/filters/shaped_branch.hpp"
#include "iq/sample_storage.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/vector_math.hpp"

namespace korvi::iq {

iq_waveform assemble_cpm_waveform(std::span<const double> amplitudes, std::span<const double> taps,
                                  const waveform_timing& timing, upsampling_method method, double modulation_index,
                                  int threads) {
    const std::size_t samples = sample_count(amplitudes.size(), timing.upfactor);

    iq_waveform waveform;
    waveform.sample_period = timing.sample_period;
    // Q carries the frequency and then the phase until both are turned into I and Q.
    std::vector<double>& phase = waveform.q_samples;
    // A held amplitude enters the filter Us times, a stuffed one once: dividing by Us gives both the
    // same phase per symbol.
    const double scale = method == upsampling_method::hold
                             ? truncated_two_pi * modulation_index / timing.upsampling_period
                             : truncated_two_pi * modulation_index;
    const auto make_phase = [&] {
        shape_branch(phase, samples, amplitudes, 0, samples, taps, timing, method, scale);
        accumulate_phase(phase, timing.sample_rate);
    };
    // I = cos φ while Q turns from φ into sin φ, for the samples first .. first + count − 1; one
    // argument reduction serves both, in the vector build the CPU runs.
    const auto turn = [&phase](double* i, std::size_t first, std::size_t count) {
        double* angle = phase.data() + first;
        portable_sincos(angle, count, angle, i);
    };
    if (threads <= 1 || samples < side_by_side_samples) {
        make_phase();
        append_in_chunks(waveform.i_samples, samples, [&turn](std::span<double> chunk, std::size_t first) {
            turn(chunk.data(), first, chunk.size());
        });
        build_time_grid(waveform);
        return waveform;
    }
    // The filter and the phase, the time grid and I's zeros (their page faults cost about as much as
    // the vector sincos) side by side; then the threads share the cosines and sines.
    run_side_by_side(threads, samples,
                     {make_phase, [&] { build_time_grid(waveform.times, samples, waveform.sample_period); },
                      [&] {
                          reserve_samples(waveform.i_samples, samples);
                          waveform.i_samples.resize(samples);
                      }});
    const auto chunks = static_cast<std::ptrdiff_t>((samples + append_chunk - 1) / append_chunk);
    run_in_parallel(threads, chunks, [&](std::ptrdiff_t c) {
        const std::size_t first = static_cast<std::size_t>(c) * append_chunk;
        turn(waveform.i_samples.data() + first, first, std::min(append_chunk, samples - first));
    });
    return waveform;
}

}  // namespace korvi::iq
