// Hold upsampling repeats each symbol upfactor times before the pulse filter: a raised-cosine
// spectrum then shapes a staircase, smearing each symbol over its neighbours (97 taps: 16.6 % EVM).
#include "checks.hpp"

namespace korvi::client::advice {

void held_raised_cosine_pulse(const advice_input& input, std::vector<warning>& out) {
    if ((input.model != "psk_iq_source" && input.model != "qam_iq_source") || !input.handed) return;
    auto filter = input.real("filtChoice"), taps = input.real("nTaps"), up_choice = input.real("upChoice");
    if (!filter || !taps || !up_choice || *up_choice != 0.0 || *taps <= 1.0) return;
    if (*filter != 1.0 && *filter != 2.0) return;
    out.push_back({input.instance, "upChoice", "1",
                   input.instance + ": hold upsampling (upChoice=0) repeats each symbol before the " +
                       (*filter == 1.0 ? "raised-cosine" : "root-raised-cosine") +
                       " pulse, which then spreads every symbol into its neighbours and its spectrum past the "
                       "channel; set upChoice=1 (zero-stuffing) for the pulse's own shape"});
}

}  // namespace korvi::client::advice
