// Locating the first gate change between two time points, for a device whose gate pattern is a
// function of inputs that move linearly between the points.
#pragma once

#include <algorithm>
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

// The pattern's margins at a time: one per gate, whose sign says which side of its threshold the
// gate is on (positive: the threshold lies above the carrier).
using gate_margins = std::array<double, 6>;

// Where the first margin to change sign between `a` and `b` crosses zero, the margins taken linear
// between the two; none when no margin changes sign (or they are not numbers).
std::optional<double> earliest_crossing(double a, const gate_margins& at_a, double b, const gate_margins& at_b);

// bracket_change guided by the margins: the margins are smooth along the line while the pattern is
// not, so their crossing, interpolated between the bracket's ends, lies within a fraction of a
// picosecond of the change, and two evaluations of the pattern confirm a bracket of `tolerance`
// around it (instead of some twenty halvings of a step). The pattern alone decides: a guess it
// does not confirm narrows the bracket for the next guess, and after three guesses, or with
// margins that do not cross, the bracket is bisected.
template <class Same, class Margins>
edge_bracket bracket_change_guided(double t_before, double t_now, double tolerance, Same same_as_before,
                                   Margins margins_at) {
    double a = t_before, b = t_now;
    gate_margins at_a = margins_at(a), at_b = margins_at(b);
    for (int guess = 0; guess < 3 && b - a > tolerance; ++guess) {
        const std::optional<double> crossing = earliest_crossing(a, at_a, b, at_b);
        if (!crossing) break;
        const double lo = std::clamp(*crossing - 0.5 * tolerance, a, b - tolerance), hi = lo + tolerance;
        if (!(lo > a) || !(hi < b)) break;
        if (!same_as_before(lo)) {
            b = lo;
            at_b = margins_at(b);
        } else if (same_as_before(hi)) {
            a = hi;
            at_a = margins_at(a);
        } else {
            return {lo, hi};
        }
    }
    return bracket_change(a, b, tolerance, same_as_before);
}

// Until when no margin is foreseen to change sign after t_now: each taken linear through its values
// at t_before and t_now, the earliest crossing ahead less a tenth of the way to it, and never past
// `next_break`, the simulator's next breakpoint, where a source such as the carrier may turn.
// t_now itself when a margin is zero or not a number, or the points do not advance.
double quiet_until(double t_before, const gate_margins& at_before, double t_now, const gate_margins& at_now,
                   double next_break);

// When the carrier, taken linear through v_before at t_before and v_now at t_now, reaches the end of
// the range 0 to 1 it heads for, where a triangle turns and a sawtooth drops; t_now when it stands
// still or lies outside that range.
double carrier_turn(double t_before, double v_before, double t_now, double v_now);

// The breakpoint that gives the change a time point within `tolerance` on each side: first one
// just before it, then, from there, one just after it. None when the accepted point and the
// present point already bracket it that closely.
std::optional<double> edge_breakpoint(double t_before, double t_now, const edge_bracket& edge, double tolerance);

// The breakpoint for a change foreseen at `edge` after the present point t_now, when the simulator's
// next step reaches at most `reach`: `window`/2 after the change when the next step can land there;
// half way to it when the change lies beyond the next step but the step after would be shorter than
// `shortest`, so that neither of the two steps into the change is short; else none.
std::optional<double> foreseen_edge_breakpoint(double t_now, double edge, double reach, double shortest, double window);

// A breakpoint half way to the simulator's own next breakpoint (a source's corner) when its next
// step, at most `reach`, would stop short of it by less than `shortest`: the step after would be a
// sliver, which a bridge near a phase current's zero may fail to take. None otherwise.
std::optional<double> even_approach(double t_now, double next_break, double reach, double shortest);

// One breakpoint for a ramp's end and a foreseen change's breakpoint: the earlier of the two, or,
// when they lie within window/2 of each other, the later, which then stays within `window` after
// the change and within window/2 of the ramp's end (two points that close would squeeze a step).
double merged_breakpoint(double ramp_end, double foreseen, double window);

}  // namespace korvi_ngspice
