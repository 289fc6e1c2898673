#include "gate_ramp.hpp"

#include <algorithm>
#include <cmath>

namespace korvi_ngspice {

double ramp_start_window(double tedge) { return std::min(1e-9, 0.01 * tedge); }

korvi_gate_ramp settled_ramp(double level) { return {level, level, -HUGE_VAL}; }

double ramp_level(const korvi_gate_ramp& ramp, double t, double tedge) {
    if (t >= ramp.start + tedge) return ramp.to;
    if (t <= ramp.start) return ramp.from;
    return ramp.from + (ramp.to - ramp.from) * ((t - ramp.start) / tedge);
}

gate_ramps start_ramps(const gate_ramps& before, const double* levels, double at, double tedge) {
    gate_ramps after = before;
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (levels[k] == before[k].to) continue;
        after[k] = {ramp_level(before[k], at, tedge), levels[k], at};
        const std::size_t partner = k ^ 1u;
        const bool partner_starts_too = levels[partner] != before[partner].to;
        if (!partner_starts_too && at < before[partner].start + tedge)
            after[partner] = settled_ramp(before[partner].to);
    }
    return after;
}

double next_ramp_end(const gate_ramps& ramps, double after, double tedge) {
    double next = -1.0;
    for (const korvi_gate_ramp& r : ramps) {
        const double end = r.start + tedge;
        if (end > after && (next < 0.0 || end < next)) next = end;
    }
    return next;
}

}  // namespace korvi_ngspice
