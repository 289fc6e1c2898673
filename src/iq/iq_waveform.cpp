#include "iq/iq_waveform.hpp"

#include "iq/sample_storage.hpp"

namespace korvi::iq {

void build_time_grid(iq_waveform& waveform) {
    waveform.times.clear();
    const double period = waveform.sample_period;
    append_in_chunks(waveform.times, waveform.i_samples.size(), [period](std::span<double> chunk, std::size_t first) {
        // Counting in double is exact below 2^53, far beyond any sample count, and lets the loop vectorise.
        double index = static_cast<double>(first);
        for (double& time : chunk) {
            time = index * period;
            index += 1.0;
        }
    });
}

}  // namespace korvi::iq
