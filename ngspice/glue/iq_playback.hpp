// The waveform an I/Q source hands to its "vsiq_source", played as the reference host plays it:
//
//   v(n1) - v(n2) = V0 + A * (I(tau) * cos(2 pi fc tau) - Q(tau) * sin(2 pi fc tau)),  tau = t - td
//
// A = V, or 1 when V holds the not-given marker (the largest double). I and Q are interpolated
// linearly between the samples at `times`; before the first sample the source gives V0, after the
// last one the last sample is held.
#pragma once

#include <vector>

namespace korvi_ngspice {

struct iq_playback {
    std::vector<double> times, i, q;
    double fc = 0.0, td = 0.0, v0 = 0.0, v = 1.7976931348623157e308;

    double value(double t) const;
    // The first sample time, delay included, strictly after t; a negative number when none is left.
    double next_sample(double t) const;
};

}  // namespace korvi_ngspice
