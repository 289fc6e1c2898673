// The dead band is a band of carrier values: a 0-1 triangle crosses it in dead_time_igbt / 2 per
// edge, a rising sawtooth in dead_time_igbt. Time points further apart than dead_time_igbt / 2 can
// step over a triangle's band altogether; a quarter of dead_time_igbt puts two points in it.
#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {

void dead_band_unresolved(const advice_input& input, std::vector<warning>& out) {
    if (input.model != "svpwm" || !input.analysis.transient || input.analysis.breaks_at_gate_changes) return;
    auto dead_time = input.real("dead_time_igbt"), pwm_freq = input.real("pwm_freq");
    double step = input.analysis.largest_step();
    if (!dead_time || !pwm_freq || !(*dead_time > 0.0) || !(*pwm_freq > 0.0) || !(step > 0.0)) return;
    if (*dead_time >= 1.0 / *pwm_freq) return;  // no lower switch turns on: another warning says so
    double band = *dead_time / 2.0;
    if (!(step > band * (1.0 + 1e-9))) return;
    const std::string& name = input.analysis.step_name;
    std::string fix = at_most_text(*dead_time / 4.0);
    out.push_back({input.instance, name, "at most " + fix,
                   input.instance + ": " + name + " = " + number_text(step) +
                       " s cannot resolve the dead band of "
                       "dead_time_igbt = " +
                       number_text(*dead_time) + " s (a triangle carrier crosses it in " + number_text(band) +
                       " s per edge); make " + name + " at most " + fix + " s"});
}

}  // namespace korvi::client::advice
