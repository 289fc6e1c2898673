/*
 * Looks up handed-off values by name, with a fallback for absent ones, and presents them to the
 * client layer, which checks and plays them.
 */
#include "vsiq_source.hpp"

#include <algorithm>
#include <cfloat>

namespace korvi_host {

const std::vector<double>& vsiq_source::samples(const std::string& name) const {
    // Static, so the reference returned for a missing name stays valid after the call.
    static const std::vector<double> none;
    auto found = vectors.find(name);
    return found == vectors.end() ? none : found->second;
}

double vsiq_source::real(const std::string& name, double fallback) const {
    auto found = reals.find(name);
    return found == reals.end() ? fallback : found->second;
}

std::string vsiq_source::problem() const {
    const auto& times = samples("times");
    return korvi::client::vsiq_problem(samples("I_t").size(), samples("Q_t").size(), times.data(), times.size(),
                                       terminals);
}

korvi::client::vsiq_waveform vsiq_source::waveform() const {
    const auto& times = samples("times");
    const auto& i = samples("I_t");
    const auto& q = samples("Q_t");
    // The shortest table sets the count, so no read runs past the others; a missing one makes it
    // 0.
    std::size_t count = std::min({times.size(), i.size(), q.size()});
    return {times.data(),    i.data(),        q.data(),        count,
            real("fc", 0.0), real("td", 0.0), real("V0", 0.0), real("V", DBL_MAX)};
}

double vsiq_source::value(double t) const { return korvi::client::vsiq_value(waveform(), t); }

}  // namespace korvi_host
