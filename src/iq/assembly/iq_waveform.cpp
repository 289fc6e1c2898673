#include "iq/assembly/iq_waveform.hpp"

#include <cstdint>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

void build_time_grid(iq_waveform& waveform) {
    build_time_grid(waveform.times, waveform.i_samples.size(), waveform.sample_period);
}

void build_time_grid(std::vector<double>& times, std::size_t count, double sample_period) {
    times.clear();
    append_in_chunks(times, count, [sample_period](std::span<double> chunk, std::size_t first) {
        // first + n in double is exact (both are integers far below 2^53); the chunk's small offsets
        // convert from 32 bits, which vectorises.
        const double base = static_cast<double>(first);
        for (std::size_t n = 0; n < chunk.size(); ++n) {
            chunk[n] = (base + static_cast<double>(static_cast<std::int32_t>(n))) * sample_period;
        }
    });
}

}  // namespace korvi::iq
