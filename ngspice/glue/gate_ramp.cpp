#include "gate_ramp.hpp"

#include <algorithm>
#include <cmath>

namespace korvi_ngspice {

namespace {

// How much steeper than a ramp of tedge a held ramp may cross: a steeper crossing is what bridges
// fail to converge on.
constexpr double steepest = 5.0;

}  // namespace

double ramp_start_window(double tedge) { return std::min(1e-9, 0.01 * tedge); }

korvi_gate_ramp settled_ramp(double level) { return {level, level, -HUGE_VAL, -HUGE_VAL}; }

double ramp_level(const korvi_gate_ramp& ramp, double t) {
    if (t >= ramp.end) return ramp.to;
    if (t <= ramp.start) return ramp.from;
    return ramp.from + (ramp.to - ramp.from) * ((t - ramp.start) / (ramp.end - ramp.start));
}

gate_ramps start_ramps(const gate_ramps& before, const double* levels, double at, double tedge) {
    gate_ramps after = before;
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (levels[k] == before[k].to) continue;
        after[k] = {ramp_level(before[k], at), levels[k], at, at + tedge};
        const std::size_t partner = k ^ 1u;
        const bool partner_starts_too = levels[partner] != before[partner].to;
        if (!partner_starts_too && at < before[partner].end) after[partner] = settled_ramp(before[partner].to);
    }
    return after;
}

gate_ramps hold_short_of_crossing(const gate_ramps& ramps, double t_before, double t_now, double tedge) {
    gate_ramps after = ramps;
    for (korvi_gate_ramp& r : after) {
        const double crossing = 0.5 * (r.start + r.end);
        // Only a ramp of tedge (a held one lasts less) that moves at the accepted point.
        if (r.from == r.to || r.end - r.start < 0.99 * tedge || !(r.start < t_before && t_now < crossing)) continue;
        // The simulator's next step is at most twice this one: held short of that, the gate would
        // approach the threshold steeper still.
        if (t_now + 2.0 * (t_now - t_before) <= crossing) continue;
        const double level = ramp_level(r, t_before), middle = 0.5 * (r.from + r.to);
        const double slope = (middle - level) / (crossing - t_now);
        if (std::abs(slope) <= steepest * std::abs(r.to - r.from) / tedge)
            r = {level, r.to, t_now, crossing + (r.to - middle) / slope};
    }
    return after;
}

double next_ramp_end(const gate_ramps& ramps, double after) {
    double next = -1.0;
    for (const korvi_gate_ramp& r : ramps)
        if (r.end > after && (next < 0.0 || r.end < next)) next = r.end;
    return next;
}

}  // namespace korvi_ngspice
