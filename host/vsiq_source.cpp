#include "vsiq_source.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace korvi_host {

const std::vector<double>& vsiq_source::samples(const std::string& name) const {
    static const std::vector<double> none;
    auto found = vectors.find(name);
    return found == vectors.end() ? none : found->second;
}

double vsiq_source::real(const std::string& name, double fallback) const {
    auto found = reals.find(name);
    return found == reals.end() ? fallback : found->second;
}

std::string vsiq_source::problem() const {
    const auto& i = samples("I_t");
    if (i.empty()) return "no I_t samples were handed off";
    if (samples("Q_t").size() != i.size() || samples("times").size() != i.size())
        return "I_t, Q_t and times differ in length";
    if (!std::is_sorted(samples("times").begin(), samples("times").end())) return "times are not in order";
    if (terminals != std::vector<uint32_t>{0, 1}) return "terminals 0 and 1 were not bound in that order";
    return "";
}

double vsiq_source::value(double t) const {
    const auto& times = samples("times");
    const auto& i = samples("I_t");
    const auto& q = samples("Q_t");
    double v0 = real("V0", 0.0);
    double amplitude = real("V", DBL_MAX);
    if (amplitude == DBL_MAX) amplitude = 1.0;
    double tau = t - real("td", 0.0);
    if (times.empty() || tau < times.front()) return v0;
    double in_phase = i.back(), quadrature = q.back();
    auto after = std::upper_bound(times.begin(), times.end(), tau);
    if (after != times.end()) {
        std::size_t k = static_cast<std::size_t>(after - times.begin());
        double w = (tau - times[k - 1]) / (times[k] - times[k - 1]);
        in_phase = i[k - 1] + w * (i[k] - i[k - 1]);
        quadrature = q[k - 1] + w * (q[k] - q[k - 1]);
    }
    double angle = 2.0 * std::numbers::pi * real("fc", 0.0) * tau;
    return v0 + amplitude * (in_phase * std::cos(angle) - quadrature * std::sin(angle));
}

}  // namespace korvi_host
