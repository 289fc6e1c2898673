/*
 * Tests the gate level, the PWM frequency and the dead time in turn and reports each refused value
 * instead of stopping at the first, so one call can issue three messages. The refusing lambda also
 * lowers the shared flag that becomes the answer.
 */
#include "models/svpwm/svpwm_validation.hpp"

#include <cmath>

namespace korvi {

bool svpwm_parameters_valid(message_context& messages, const instance_parameters<svpwm>& parameters) {
    bool valid = true;
    const auto refuse = [&](const char* template_text, double value) {
        emit_message(messages, severity_error, template_text, {value});
        valid = false;
    };
    if (!std::isfinite(parameters.vout_mag))
        refuse("vout_mag=$1 is not valid: the gate level must be a finite number of volts", parameters.vout_mag);
    // A frequency so small that its period overflows is refused with the others.
    if (!(parameters.pwm_freq > 0.0) || !std::isfinite(parameters.pwm_freq) ||
        !std::isfinite(1.0 / parameters.pwm_freq))
        refuse("pwm_freq=$1 is not valid: the PWM frequency must be a positive finite number of hertz",
               parameters.pwm_freq);
    // The negated comparison refuses NaN too, since NaN compares false with everything; 0 passes.
    if (!(parameters.dead_time_igbt >= 0.0) || !std::isfinite(parameters.dead_time_igbt))
        refuse(
            "dead_time_igbt=$1 is not valid: the dead time must be 0 or a positive finite number of seconds (a "
            "negative one turns both switches of a leg on together)",
            parameters.dead_time_igbt);
    return valid;
}

}  // namespace korvi
