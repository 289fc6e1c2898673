// A mistyped rate (Fb=1073741824 for 10k) makes a waveform of far more samples than the transient
// has steps: the transient plays at most one sample per step, and every sample costs memory in the
// library and the host. The advice names the rate that gives one sample per step.
#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {

namespace {

// Samples per transient step beyond which the waveform is taken for a mistake, and the fewest
// samples worth a warning: a short transient of a modest waveform costs nothing.
constexpr double samples_per_step_limit = 100.0;
constexpr double fewest_samples = 1e5;

}  // namespace

bool far_more_samples_than_steps(const advice_input& input) {
    if (!is_iq_source(input) || !input.handed || !input.analysis.transient) return false;
    const double steps = input.analysis.stop_time / input.analysis.step;
    const auto samples = static_cast<double>(input.handed->count);
    return steps >= 1.0 && samples >= fewest_samples && samples > samples_per_step_limit * steps;
}

void samples_far_beyond_steps(const advice_input& input, std::vector<warning>& out) {
    if (!far_more_samples_than_steps(input)) return;
    std::optional<double> fb = input.real("Fb"), upfactor = input.real("upfactor");
    std::optional<iq_timing> timing = iq_timing_of(input);
    if (!fb || !upfactor || !timing) return;
    const parameter_value* up = input.find("upfactor");
    const parameter_value* rate = input.find("Fb");
    // The parameter the user set, Fb when both or neither are: it is the one most often mistyped.
    const bool name_upfactor = up && up->given && !(rate && rate->given);
    const double one_per_step = timing->bits_per_symbol / input.analysis.step;  // Fb * upfactor at one sample per step
    const std::string name = name_upfactor ? "upfactor" : "Fb";
    const double value = name_upfactor ? *upfactor : *fb;
    const std::string fix = at_most_text(name_upfactor ? one_per_step / *fb : one_per_step / *upfactor);
    const double steps = input.analysis.stop_time / input.analysis.step;
    const auto samples = static_cast<double>(input.handed->count);
    out.push_back({input.instance, name, "at most " + fix,
                   input.instance + ": " + name + " = " + number_text(value) + " gives " + number_text(samples) +
                       " samples, " + number_text(std::floor(samples / steps)) + " times the " +
                       number_text(std::round(steps)) + " steps of the transient, and every sample costs memory; " +
                       "the transient plays at most one sample per step: make " + name + " at most " + fix});
}

}  // namespace korvi::client::advice
