// The waveform an I/Q source hands to its "vsiq_source", kept as the code model received it and
// played by the client layer's law (korvi::client::vsiq_value), as the reference host plays it.
#pragma once

#include <vector>

#include "korvi_models.hpp"

namespace korvi_ngspice {

struct iq_playback {
    std::vector<double> times, i, q;
    double fc = 0.0, td = 0.0, v0 = 0.0, v = korvi::client::not_given;

    // The tables and settings as the client layer plays them; valid while this object is unchanged.
    korvi::client::vsiq_waveform waveform() const;
    double value(double t) const { return korvi::client::vsiq_value(waveform(), t); }
    // The first sample time, delay included, strictly after t; a negative number when none is left.
    double next_sample(double t) const { return korvi::client::vsiq_next_sample(waveform(), t); }
};

}  // namespace korvi_ngspice
