// vout_mag is the level of a gate that is on; a negative one drives the gates below 0 when on
// (0 is a valid off state and stays unwarned).
#include <cmath>

#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {

void negative_gate_level(const advice_input& input, std::vector<warning>& out) {
    if (input.model != "svpwm") return;
    auto level = input.real("vout_mag");
    if (!level || !(*level < 0.0)) return;
    std::string fix = number_text(std::fabs(*level));
    out.push_back({input.instance, "vout_mag", fix,
                   input.instance + ": vout_mag = " + number_text(*level) +
                       " V is negative, so every gate that is on "
                       "is driven to " +
                       number_text(*level) + " V and reads as off; write vout_mag=" + fix});
}

}  // namespace korvi::client::advice
