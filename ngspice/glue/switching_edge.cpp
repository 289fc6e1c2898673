/*
 * Linear arithmetic on gate margins, the carrier and step lengths, giving the times at which a
 * simulator should place its points. No state is kept between calls, so the caller passes in both
 * time points each time. Where nothing can be foreseen, quiet_until and carrier_turn return t_now,
 * while the optional results are empty.
 */
#include "switching_edge.hpp"

#include <algorithm>
#include <cmath>

namespace korvi_ngspice {

std::optional<double> earliest_crossing(double a, const gate_margins& at_a, double b, const gate_margins& at_b) {
    std::optional<double> first;
    for (std::size_t k = 0; k < at_a.size(); ++k) {
        // Zero and NaN count as not positive. Differing signs keep the divisor below nonzero, and
        // a NaN time fails the range test.
        if ((at_a[k] > 0.0) == (at_b[k] > 0.0)) continue;
        const double t = a + (b - a) * (at_a[k] / (at_a[k] - at_b[k]));
        if (t >= a && t <= b && (!first || t < *first)) first = t;
    }
    return first;
}

double quiet_until(double t_before, const gate_margins& at_before, double t_now, const gate_margins& at_now,
                   double next_break) {
    if (!(t_now > t_before) || !(next_break > t_now)) return t_now;
    double until = next_break;
    for (std::size_t k = 0; k < at_now.size(); ++k) {
        const double slope = (at_now[k] - at_before[k]) / (t_now - t_before);
        if (!std::isfinite(slope) || !std::isfinite(at_now[k]) || at_now[k] == 0.0) return t_now;
        // A margin of 0.2 falling 0.02 per us crosses in 10 us, so 9 us stay quiet. A negative
        // margin with zero slope also enters, but yields plus infinity, which min discards.
        if ((at_now[k] > 0.0) == (slope < 0.0)) until = std::min(until, t_now - 0.9 * (at_now[k] / slope));
    }
    return until;
}

double carrier_turn(double t_before, double v_before, double t_now, double v_now) {
    const double slope = (v_now - v_before) / (t_now - t_before);
    // Equal times make the slope infinite or NaN, which is rejected here before use.
    if (!(t_now > t_before) || !(v_now >= 0.0 && v_now <= 1.0) || !std::isfinite(slope) || slope == 0.0) return t_now;
    return t_now + ((slope > 0.0 ? 1.0 : 0.0) - v_now) / slope;
}

std::optional<double> even_approach(double t_now, double next_break, double reach, double shortest) {
    const double ahead = next_break - t_now;
    if (ahead > reach && ahead - reach < shortest) return t_now + 0.5 * ahead;
    return std::nullopt;
}

std::optional<double> edge_breakpoint(double t_before, double t_now, const edge_bracket& edge, double tolerance) {
    // Testing this side first makes successive calls step up to the change, then over it.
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
