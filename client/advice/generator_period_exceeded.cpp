// The seeded generator is a linear congruential one whose symbol is rand() modulo M: for M = 2^k
// the symbol is the state's bits 16 .. 15+k, and bit j of such a generator repeats every 2^(j+1)
// draws, so the symbols repeat every 2^(16+k) (2^17 for M = 2, 2^18 for M = 4; the 15-bit output
// caps it at 2^31). A longer run plays the same symbols again: a spectrum of lines, not noise.
#include <algorithm>
#include <cmath>

#include "bit_source.hpp"
#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {
namespace {

double generator_period(double m) {
    double bits = std::min(15.0, std::ceil(std::log2(m)));
    return std::ldexp(1.0, 16 + static_cast<int>(bits));
}

}  // namespace

void generator_period_exceeded(const advice_input& input, std::vector<warning>& out) {
    if (!is_iq_source(input) || !input.handed || !draws_random_symbols(input)) return;
    std::optional<iq_timing> timing = iq_timing_of(input);
    std::optional<double> symbols = symbol_count(input);
    auto m = input.real("M");
    if (!timing || !symbols || !m || !(*m >= 2.0)) return;
    double period = generator_period(*m);
    if (!(*symbols > period)) return;
    // The stop time that keeps the count at the period: trunc(stop / T + 1) <= period.
    std::string fix = at_most_text((period - 1.0) / timing->symbol_rate);
    out.push_back({input.instance, ".tran", "stop time at most " + fix,
                   input.instance + ": " + number_text(*symbols) +
                       " symbols from the seeded generator, more than its "
                       "period of " +
                       number_text(period) + " symbols for M = " + number_text(*m) + ": the symbols repeat after " +
                       number_text(period / timing->symbol_rate) + " s; make the .tran stop time at most " + fix +
                       " s, or give the bits in a bitfile"});
}

}  // namespace korvi::client::advice
