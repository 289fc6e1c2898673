/*
 * Answers what a model's output means by searching a fixed table of model, output and text. Adding
 * a description takes only a new row, as the lookup has no knowledge of single outputs.
 */
#include "output_meanings.hpp"

namespace korvi_host {
namespace {

// The pointers refer to string literals, which live as long as the program, so rows need no
// ownership.
struct meaning {
    const char* model;
    const char* output;
    const char* text;
};

// The lower-switch thresholds lie below the upper ones by the dead time as a fraction of the
// period: 2e-6 s at 10000 Hz is 0.02, so t1_internq = 0.6 goes with t2_internq = 0.58.
const meaning outputs[] = {
    {"svpwm", "T1_OUT", "always 0"},
    {"svpwm", "time_out", "simulation time [s]"},
    {"svpwm", "delay_out", "always 0"},
    {"svpwm", "t1_internq",
     "threshold of switch 1 (phase a upper) on the carrier, 0 to 1: off while above the carrier"},
    {"svpwm", "t3_internq",
     "threshold of switch 3 (phase b upper) on the carrier, 0 to 1: off while above the carrier"},
    {"svpwm", "t5_internq",
     "threshold of switch 5 (phase c upper) on the carrier, 0 to 1: off while above the carrier"},
    {"svpwm", "alpha_out", "alpha component of the phase references (Clarke transform) [V]"},
    {"svpwm", "beta_out", "beta component of the phase references (Clarke transform) [V]"},
    {"svpwm", "sector_out", "sector of the reference vector, 1 to 6 (60 degrees each, sector 1 from 0 to 60)"},
    {"svpwm", "t_a_out", "dwell time of the first active vector [s]"},
    {"svpwm", "t_b_out", "dwell time of the second active vector [s]"},
    {"svpwm", "t_0_out", "total zero-vector time, negative when over-modulated [s]"},
    {"svpwm", "mag_out", "modulation index sqrt(3)|V|/vdc times the PWM period [s]"},
    {"svpwm", "angle_out", "reference angle [degrees]"},
    {"svpwm", "tz_out", "PWM period 1/pwm_freq [s]"},
    {"svpwm", "t2_internq", "switching threshold of switch 2 (phase a lower): t1_internq - dead_time_igbt*pwm_freq"},
    {"svpwm", "t4_internq", "switching threshold of switch 4 (phase b lower): t3_internq - dead_time_igbt*pwm_freq"},
    {"svpwm", "t6_internq", "switching threshold of switch 6 (phase c lower): t5_internq - dead_time_igbt*pwm_freq"},
};

}  // namespace

std::string output_meaning(const std::string& model, const std::string& output) {
    // Both names must match exactly, letter case included. The first matching row wins, so a
    // second row for the same pair would never be seen.
    for (const meaning& m : outputs)
        if (model == m.model && output == m.output) return m.text;
    return "";
}

}  // namespace korvi_host
