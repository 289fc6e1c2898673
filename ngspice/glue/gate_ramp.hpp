// Gate transitions of finite duration: each gate moves linearly from its level to the new one over
// the transition time, starting at the switching instant. Pure functions over the six gates' ramps.
#pragma once

#include <array>
#include <cstddef>

#include "korvi_glue.h"

namespace korvi_ngspice {

using gate_ramps = std::array<korvi_gate_ramp, KORVI_SVPWM_GATES>;

// How far after the switching instant a time point may fall for the ramp to start at the instant
// between two points: the stored waveform is then exact from that point on (a straight line up to
// the ramp's end), and the gate has moved by at most a hundredth of its swing.
double ramp_start_window(double tedge);

// A ramp that has ended long ago: the gate sits at `level`.
korvi_gate_ramp settled_ramp(double level);

// The gate's voltage at time t; a ramp whose end is its start steps there.
double ramp_level(const korvi_gate_ramp& ramp, double t);

// The ramps after the switching instant `at`, where the gates' target levels become `levels`: a gate
// whose level changes starts a ramp from where it stands at `at`. A gate of the same leg (1-2, 3-4,
// 5-6) still ramping from an earlier change is finished at `at`, so that the two ramps of a leg never
// overlap and the dead band between them stays whole.
gate_ramps start_ramps(const gate_ramps& before, const double* levels, double at, double tedge);

// The ramps for a time point at t_now after the accepted point t_before. A switch whose control
// approaches its threshold at a steady rate shortens each step to a part of the time left before
// the crossing, so a time point inside a ramp short of its crossing (after a rejected step from the
// ramp's start to its end) would cost some twenty more. So a ramp of tedge that moves at t_before
// and crosses half its swing after t_now is held at its level of t_before up to t_now and goes on
// from there in a straight line through the same crossing, which the next step passes whole: when
// the next step, at most twice this one, can reach the crossing and the line is at most five times
// as steep as the ramp; else the ramp is left as it is.
gate_ramps hold_short_of_crossing(const gate_ramps& ramps, double t_before, double t_now, double tedge);

// The earliest end of a ramp later than `after`, or a negative number when every ramp has ended by then.
double next_ramp_end(const gate_ramps& ramps, double after);

}  // namespace korvi_ngspice
