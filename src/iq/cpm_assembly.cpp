#include "iq/cpm_assembly.hpp"

#include "iq/phase_accumulation.hpp"
#include "iq/sample_storage.hpp"
#include "iq/shaped_branch.hpp"
#include "iq/truncated_constants.hpp"
#include "korvi/portable_math.hpp"

namespace korvi::iq {

iq_waveform assemble_cpm_waveform(std::span<const double> amplitudes, std::span<const double> taps,
                                  const waveform_timing& timing, upsampling_method method, double modulation_index) {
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
    shape_branch(phase, samples, amplitudes, 0, samples, taps, timing, method, scale);
    accumulate_phase(phase, timing.sample_rate);
    append_in_chunks(waveform.i_samples, phase.size(), [&phase](std::span<double> chunk, std::size_t first) {
        double* angle = phase.data() + first;
        for (std::size_t n = 0; n < chunk.size(); ++n) {
            chunk[n] = portable_cos(angle[n]);
            angle[n] = portable_sin(angle[n]);
        }
    });
    build_time_grid(waveform);
    return waveform;
}

}  // namespace korvi::iq
