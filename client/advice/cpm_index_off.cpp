// A CPM frequency pulse whose area is not 1/2 turns the phase by another h than the one set: the
// scaled spectra (about 2 / length), short Gaussian pulses, a rectangle one tap too long.
#include <algorithm>
#include <cmath>

#include "bit_source.hpp"
#include "checks.hpp"
#include "korvi_client/number_text.hpp"
#include "korvi_client/pulse_figures.hpp"

namespace korvi::client::advice {
namespace {

// The tap count (or the pulse) that gives the set h, for the pulse as given.
std::pair<std::string, std::string> exact_pulse(const cpm_pulse& p) {
    int up = static_cast<int>(p.upfactor);
    int symbols = std::max(1, static_cast<int>((p.taps - 1) / p.upfactor));
    std::string cosine = std::to_string(symbols * up + 1);
    switch (p.filter) {
        case 4: return {"nTaps", std::to_string(up)};
        case 3: return {"nTaps", cosine};
        case 5:
            for (int length = 1; length <= 16; ++length) {
                cpm_pulse longer = p;
                longer.taps = length * up + 1;
                std::optional<double> ratio = cpm_index_ratio(longer);
                if (ratio && std::fabs(*ratio - 1.0) <= 0.01) return {"nTaps", std::to_string(longer.taps)};
            }
            [[fallthrough]];
        default: return {"filtChoice", "3 with nTaps=" + cosine};
    }
}

}  // namespace

void cpm_index_off(const advice_input& input, std::vector<warning>& out) {
    if (input.model != "cpm_iq_source" || !input.handed) return;
    std::optional<iq_timing> timing = iq_timing_of(input);
    auto filter = input.real("filtChoice"), taps = input.real("nTaps"), up = input.real("upfactor");
    auto deviation = input.real("freq_deviation"), m = input.real("M"), fb = input.real("Fb");
    if (!timing || !filter || !taps || !up || !deviation || !m || !fb || !(*deviation > 0.0)) return;
    cpm_pulse pulse{
        static_cast<int>(*filter),           static_cast<int>(*taps),        1.0 / timing->symbol_rate,  *up,
        input.real("rollOff").value_or(0.0), input.real("BT").value_or(0.3), draws_random_symbols(input)};
    std::optional<double> ratio = cpm_index_ratio(pulse);
    if (!ratio || std::fabs(*ratio - 1.0) <= 0.01) return;
    double h = pulse.normalised ? 2.0 * *deviation * pulse.symbol_period : *m * *deviation / *fb;
    auto [parameter, value] = exact_pulse(pulse);
    out.push_back({input.instance, parameter, value,
                   input.instance + ": the frequency pulse (filtChoice=" + number_text(*filter) +
                       ", nTaps=" + number_text(*taps) + ") has the area " + number_text(*ratio / 2.0) +
                       " instead of 1/2, so the modulation index is " + number_text(*ratio * h) + ", not the h = " +
                       number_text(h) + " freq_deviation sets; for that h set " + parameter + "=" + value});
}

}  // namespace korvi::client::advice
