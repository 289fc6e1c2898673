// A raised-cosine spectrum cut to a few symbols is no Nyquist pulse: its own tails put an error
// on every symbol centre before any noise (31 taps at 10 samples per symbol: 4.5 %).
#include <cmath>
#include <cstdio>

#include "checks.hpp"
#include "korvi_client/number_text.hpp"
#include "korvi_client/pulse_figures.hpp"

namespace korvi::client::advice {
namespace {

constexpr double warned_above = 0.01;  // 1 % EVM
constexpr double advised_below = 0.001;
// Beyond this the design itself costs seconds to evaluate here, and its floor is far below 0.1 %.
constexpr int longest_checked = 4096;

}  // namespace

void raised_cosine_interference_floor(const advice_input& input, std::vector<warning>& out) {
    if ((input.model != "psk_iq_source" && input.model != "qam_iq_source") || !input.handed) return;
    auto filter = input.real("filtChoice"), taps = input.real("nTaps"), up = input.real("upfactor");
    auto up_choice = input.real("upChoice");
    double roll_off = input.real("rollOff").value_or(0.0);
    if (!filter || !taps || !up || !up_choice || (*filter != 1.0 && *filter != 2.0) || *up_choice != 1.0) return;
    int n = static_cast<int>(*taps), sps = static_cast<int>(*up);
    if (n < 2 || n > longest_checked || sps < 2) return;
    bool root = *filter == 2.0;
    double evm = spectrum_interference(n, sps, roll_off, root);
    if (!(evm > warned_above)) return;
    // A longer pulse, never a shorter one: a pulse of a symbol or two is free of interference
    // only by having no tails, and its spectrum spreads far past the channel.
    std::optional<int> fix =
        taps_for_interference(sps, roll_off, root, advised_below, n / sps + 1, longest_checked / sps);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%.3g", 100.0 * evm);
    std::string what = input.instance + ": the " + (root ? "root-raised-cosine" : "raised-cosine") +
                       " pulse of nTaps=" + std::to_string(n) + " taps (" + number_text(double(n) / sps) +
                       " symbols) leaves an error vector magnitude of " + percent + " % at the symbol centres" +
                       (root ? " after a matched filter" : "") + " without any noise; ";
    if (fix)
        out.push_back({input.instance, "nTaps", std::to_string(*fix),
                       what + "nTaps=" + std::to_string(*fix) + " brings it below 0.1 %"});
    else
        out.push_back({input.instance, "rollOff", "larger",
                       what + "no nTaps up to " + std::to_string(longest_checked) +
                           " brings it below 0.1 %; a larger rollOff shortens the pulse's tails"});
}

}  // namespace korvi::client::advice
