// A host that steps over handed samples plays a waveform other than the one synthesised.
#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {

void samples_skipped_by_step(const advice_input& input, std::vector<warning>& out) {
    if (!is_iq_source(input) || !input.handed || !input.analysis.transient || input.analysis.breaks_at_samples) return;
    // A smaller step is the wrong mend for a mistyped rate: that warning names the rate.
    if (far_more_samples_than_steps(input)) return;
    double step = input.analysis.largest_step();
    double sample_period = 0.0;
    if (input.handed->count >= 2) {
        sample_period = input.handed->times[1] - input.handed->times[0];
    } else if (std::optional<iq_timing> timing = iq_timing_of(input)) {
        sample_period = 1.0 / timing->sample_rate;
    }
    // 125n read as text lands an ulp away from the sample period 1/(Fb*upfactor/k): equal within rounding.
    if (!(sample_period > 0.0) || !(sample_period < step * (1.0 - 1e-9))) return;
    const std::string& name = input.analysis.step_name;
    std::string fix = at_most_text(sample_period);
    out.push_back({input.instance, name, "at most " + fix,
                   input.instance + ": the waveform's sample period " + number_text(sample_period) +
                       " s is shorter than " + name + " = " + number_text(step) +
                       " s, so the transient steps over samples; make " + name + " at most " + fix + " s"});
}

}  // namespace korvi::client::advice
