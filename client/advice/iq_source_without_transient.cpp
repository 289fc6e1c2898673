// An I/Q source sizes its bit stream from the transient's stop time: without a transient it
// synthesises a single symbol, which is rarely what was meant.
#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {

void iq_source_without_transient(const advice_input& input, std::vector<warning>& out) {
    if (!is_iq_source(input) || !input.handed || input.analysis.transient) return;
    std::optional<iq_timing> timing = iq_timing_of(input);
    if (!timing) return;
    double symbol_period = 1.0 / timing->symbol_rate;
    std::string tran = ".tran " + at_most_text(1.0 / timing->sample_rate) + " " + at_least_text(100.0 * symbol_period);
    out.push_back({input.instance, ".tran", tran,
                   input.instance + ": without .tran the I/Q source synthesises one symbol of " +
                       number_text(symbol_period) + " s; add for instance " + tran + " for 100 symbols"});
}

}  // namespace korvi::client::advice
