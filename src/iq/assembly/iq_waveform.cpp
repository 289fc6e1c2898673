#include "iq/assembly/iq_waveform.hpp"

#include <algorithm>
#include <cstdint>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

void build_time_grid(iq_waveform& waveform) {
    build_time_grid(waveform.times, waveform.i_samples.size(), waveform.sample_period);
}

void build_time_grid(std::vector<double>& times, std::size_t count, double sample_period) {
    times.clear();
    append_in_chunks(times, count, [sample_period](std::span<double> chunk, std::size_t first) {
        fill_time_grid(chunk, first, sample_period);
    });
}

void fill_time_grid(std::span<double> out, std::size_t first, double sample_period) {
    // first + n in double is exact (both are integers far below 2^53), so any split into pieces gives
    // the same bits; the small offsets convert from 32 bits, which vectorises.
    constexpr std::size_t piece = std::size_t{1} << 30;
    for (std::size_t start = 0; start < out.size(); start += piece) {
        const double base = static_cast<double>(first + start);
        const std::size_t count = std::min(piece, out.size() - start);
        double* const sample = out.data() + start;
        for (std::size_t n = 0; n < count; ++n) {
            sample[n] = (base + static_cast<double>(static_cast<std::int32_t>(n))) * sample_period;
        }
    }
}

}  // namespace korvi::iq
