// svpwm counts the dead time inside each PWM period: a dead time of a whole period or more keeps
// both switches of every leg off.
#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {

void dead_time_not_below_period(const advice_input& input, std::vector<warning>& out) {
    if (input.model != "svpwm") return;
    auto dead_time = input.real("dead_time_igbt");
    auto pwm_freq = input.real("pwm_freq");
    if (!dead_time || !pwm_freq || !(*pwm_freq > 0.0)) return;
    double period = 1.0 / *pwm_freq;
    if (*dead_time < period) return;
    std::string fix = at_most_text(period);
    out.push_back({input.instance, "dead_time_igbt", "less than " + fix,
                   input.instance + ": dead_time_igbt = " + number_text(*dead_time) +
                       " s is not below the PWM period 1/pwm_freq = " + number_text(period) +
                       " s, so the lower switches are never on; make dead_time_igbt less than " + fix + " s"});
}

}  // namespace korvi::client::advice
