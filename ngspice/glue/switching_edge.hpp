// Locating the first gate change between two time points, for a device whose gate pattern is a
// function of inputs that move linearly between the points.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace korvi_ngspice {

struct edge_bracket {
    double before;  // last time found with the earlier pattern
    double after;   // first time found with another pattern
};

// Bisects [t_before, t_now] until the bracket is at most `tolerance` wide. `same_as_before(t)`
// tells whether the pattern at t equals the one at t_before; it must be false at t_now.
template <class Same>
edge_bracket bracket_change(double t_before, double t_now, double tolerance, Same same_as_before) {
    edge_bracket b{t_before, t_now};
    while (b.after - b.before > tolerance) {
        double middle = b.before + 0.5 * (b.after - b.before);
        if (middle <= b.before || middle >= b.after) break;  // no double between them
        (same_as_before(middle) ? b.before : b.after) = middle;
    }
    return b;
}

// bracket_change started from the first of `hints` that still brackets a change inside [t_before,
// t_now]: the iteration before at the same step, or the forecast of the step before, has located
// it already to within its width, and two evaluations check that instead of a bisection of the
// whole step.
template <class Same, std::size_t N>
edge_bracket bracket_change_near(double t_before, double t_now, double tolerance,
                                 const std::array<std::optional<edge_bracket>, N>& hints, Same same_as_before) {
    for (const std::optional<edge_bracket>& hint : hints) {
        if (!hint || !(t_before <= hint->before && hint->before < hint->after && hint->after <= t_now)) continue;
        if (same_as_before(hint->before) && !same_as_before(hint->after))
            return bracket_change(hint->before, hint->after, tolerance, same_as_before);
    }
    return bracket_change(t_before, t_now, tolerance, same_as_before);
}

// The breakpoint that gives the change a time point within `tolerance` on each side: first one
// just before it, then, from there, one just after it. None when the accepted point and the
// present point already bracket it that closely.
std::optional<double> edge_breakpoint(double t_before, double t_now, const edge_bracket& edge, double tolerance);

// The breakpoint for a change foreseen at `edge` after the present point t_now, when the simulator's
// next step reaches at most `reach`: `window`/2 after the change when the next step can land there;
// half way to it when the change lies beyond the next step but the step after would be shorter than
// `shortest`, so that neither of the two steps into the change is short; else none.
std::optional<double> foreseen_edge_breakpoint(double t_now, double edge, double reach, double shortest, double window);

// One breakpoint for a ramp's end and a foreseen change's breakpoint: the earlier of the two, or,
// when they lie within window/2 of each other, the later, which then stays within `window` after
// the change and within window/2 of the ramp's end (two points that close would squeeze a step).
double merged_breakpoint(double ramp_end, double foreseen, double window);

}  // namespace korvi_ngspice
