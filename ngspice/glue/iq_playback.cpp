#include "iq_playback.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace korvi_ngspice {

double iq_playback::value(double t) const {
    double amplitude = v == DBL_MAX ? 1.0 : v;
    double tau = t - td;
    if (times.empty() || tau < times.front()) return v0;
    double in_phase = i.back(), quadrature = q.back();
    auto after = std::upper_bound(times.begin(), times.end(), tau);
    if (after != times.end()) {
        std::size_t k = static_cast<std::size_t>(after - times.begin());
        double w = (tau - times[k - 1]) / (times[k] - times[k - 1]);
        in_phase = i[k - 1] + w * (i[k] - i[k - 1]);
        quadrature = q[k - 1] + w * (q[k] - q[k - 1]);
    }
    double angle = 2.0 * std::numbers::pi * fc * tau;
    return v0 + amplitude * (in_phase * std::cos(angle) - quadrature * std::sin(angle));
}

double iq_playback::next_sample(double t) const {
    auto after = std::upper_bound(times.begin(), times.end(), t - td);
    while (after != times.end() && *after + td <= t) ++after;  // t - td rounds; the sum decides
    return after == times.end() ? -1.0 : *after + td;
}

}  // namespace korvi_ngspice
