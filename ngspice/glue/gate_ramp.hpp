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

// The gate's voltage at time t; with `tedge` 0 it steps at the ramp's start.
double ramp_level(const korvi_gate_ramp& ramp, double t, double tedge);

// The ramps after the switching instant `at`, where the gates' target levels become `levels`: a gate
// whose level changes starts a ramp from where it stands at `at`. A gate of the same leg (1-2, 3-4,
// 5-6) still ramping from an earlier change is finished at `at`, so that the two ramps of a leg never
// overlap and the dead band between them stays whole.
gate_ramps start_ramps(const gate_ramps& before, const double* levels, double at, double tedge);

// The earliest end of a ramp later than `after`, or a negative number when every ramp has ended by then.
double next_ramp_end(const gate_ramps& ramps, double after, double tedge);

}  // namespace korvi_ngspice
