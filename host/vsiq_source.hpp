// The host's own source model "vsiq_source", which plays the waveform an I/Q source hands off:
//
//   v(n1) - v(n2) = V0 + A * (I(tau) * cos(2 pi fc tau) - Q(tau) * sin(2 pi fc tau)),  tau = t - td
//
// with A = V, or 1 when V holds the "not given" marker (the largest double) or is absent. I and Q
// are interpolated linearly between the samples at "times"; before the first sample both are 0
// (the source then gives V0) and after the last sample the last one is held. fc = 0 plays the
// baseband I alone. ALPHA, THETA, noisefile, noisevec, fundname and tone are kept but not played.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "korvi_models.hpp"

namespace korvi_host {

struct vsiq_source {
    std::string owner;  // the netlist I/Q instance that created it
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::vector<double>> vectors;
    std::vector<uint32_t> terminals;  // in the order they were bound
    bool committed = false;

    const std::vector<double>& samples(const std::string& name) const;  // empty when not handed off
    double real(const std::string& name, double fallback) const;
    // Empty when the source can be played, else what is wrong with it.
    std::string problem() const;
    double value(double t) const;
    // The handed tables and fc, td, V0, V as the client layer plays them; valid while this lives.
    korvi::client::vsiq_waveform waveform() const;
};

}  // namespace korvi_host
