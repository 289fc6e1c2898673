#pragma once
// The parameter checks of svpwm at instance commit. A negative dead time makes both switches of a
// leg conduct together (shoot-through), a period that is not positive and finite leaves the law
// without a time base, and a non-finite gate level drives every gate source to NaN or infinity.
#include "korvi/parameters/message_path.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"

namespace korvi {

// Issues one severity-4 message per refused value and answers whether the instance may be committed.
bool svpwm_parameters_valid(message_context& messages, const instance_parameters<svpwm>& parameters);

}  // namespace korvi
