#include "switching_edge.hpp"

#include <algorithm>
#include <cmath>

namespace korvi_ngspice {

std::optional<double> earliest_crossing(double a, const gate_margins& at_a, double b, const gate_margins& at_b) {
    std::optional<double> first;
    for (std::size_t k = 0; k < at_a.size(); ++k) {
        if ((at_a[k] > 0.0) == (at_b[k] > 0.0)) continue;
        const double t = a + (b - a) * (at_a[k] / (at_a[k] - at_b[k]));
        if (t >= a && t <= b && (!first || t < *first)) first = t;
    }
    return first;
}

std::optional<double> edge_breakpoint(double t_before, double t_now, const edge_bracket& edge, double tolerance) {
    if (edge.before - t_before > tolerance) return edge.before;
    if (t_now - edge.after > tolerance) return edge.after;
    return std::nullopt;
}

std::optional<double> foreseen_edge_breakpoint(double t_now, double edge, double reach, double shortest,
                                               double window) {
    const double ahead = edge - t_now;
    if (ahead <= reach) return edge + 0.5 * window;
    if (ahead - reach < shortest) return t_now + 0.5 * ahead;
    return std::nullopt;
}

double merged_breakpoint(double ramp_end, double foreseen, double window) {
    if (std::abs(ramp_end - foreseen) < 0.5 * window) return std::max(ramp_end, foreseen);
    return std::min(ramp_end, foreseen);
}

}  // namespace korvi_ngspice
