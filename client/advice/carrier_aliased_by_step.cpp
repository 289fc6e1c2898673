// A carrier above half the rate of the time points is drawn as an alias of itself.
#include <algorithm>
#include <cmath>

#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {

void carrier_aliased_by_step(const advice_input& input, std::vector<warning>& out) {
    if (!is_iq_source(input) || !input.handed || !input.analysis.transient) return;
    double step = input.analysis.largest_step();
    // A host with a time point on every sample never steps further than one sample period.
    if (input.analysis.breaks_at_samples && input.handed->count >= 2)
        step = std::min(step, input.handed->times[1] - input.handed->times[0]);
    double fc = std::abs(input.handed->fc);
    if (!(step > 0.0) || !(fc > 0.5 / step)) return;
    const std::string& name = input.analysis.step_name;
    std::string fix = at_most_text(0.5 / fc);
    out.push_back({input.instance, name, "at most " + fix,
                   input.instance + ": the carrier fc = " + number_text(fc) +
                       " Hz is above half the transient's sample rate 1/" + name + " = " + number_text(1.0 / step) +
                       " Hz and aliases; make " + name + " at most " + fix + " s, or set fc=0 to play the baseband"});
}

}  // namespace korvi::client::advice
