#include "iq/iq_waveform.hpp"

#include <cstdint>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

void build_time_grid(iq_waveform& waveform) {
    waveform.times.clear();
    const double period = waveform.sample_period;
    append_in_chunks(waveform.times, waveform.i_samples.size(), [period](std::span<double> chunk, std::size_t first) {
        // first + n in double is exact (both are integers far below 2^53); the chunk's small offsets
        // convert from 32 bits, which vectorises.
        const double base = static_cast<double>(first);
        for (std::size_t n = 0; n < chunk.size(); ++n) {
            chunk[n] = (base + static_cast<double>(static_cast<std::int32_t>(n))) * period;
        }
    });
}

}  // namespace korvi::iq
