/*
 * Exposes the stored tables uncopied, cut to the shortest: lengths 5, 4, 5 give 4.
 */
#include "iq_playback.hpp"

#include <algorithm>

namespace korvi_ngspice {

korvi::client::vsiq_waveform iq_playback::waveform() const {
    std::size_t count = std::min({times.size(), i.size(), q.size()});
    return {times.data(), i.data(), q.data(), count, fc, td, v0, v};
}

}  // namespace korvi_ngspice
