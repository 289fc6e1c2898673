#include "iq/iq_waveform.hpp"

namespace korvi::iq {

void build_time_grid(iq_waveform& waveform) {
    waveform.times.resize(waveform.i_samples.size());
    for (std::size_t i = 0; i < waveform.times.size(); ++i) {
        waveform.times[i] = static_cast<double>(i) * waveform.sample_period;
    }
}

}  // namespace korvi::iq
