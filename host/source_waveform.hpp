// Time functions of the independent voltage sources.
#pragma once

#include <string>
#include <vector>

namespace korvi_host {

struct source_waveform {
    enum class shape { dc, sin, saw, tri, pwl };
    shape kind = shape::dc;
    // dc: V; sin: VO VA FREQ [TD [THETA [PHASE]]]; saw, tri: V1 V2 FREQ; pwl: t1 v1 t2 v2 ...
    std::vector<double> args;

    double at(double t) const;
};

// Checks the argument count (and the pwl time order) of a waveform; an empty text when valid.
std::string waveform_problem(const source_waveform& wave);

}  // namespace korvi_host
