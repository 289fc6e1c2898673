// What the advice checks of the I/Q sources read from the parameters as the library read them back.
#pragma once

#include <cmath>
#include <optional>

#include "korvi_client/advice.hpp"

namespace korvi::client::advice {

// The seeded generator draws the symbols when the instance holds neither a bit file nor a bit
// list (after a commit the bit list holds the file's text when a file was read).
inline bool draws_random_symbols(const advice_input& input) {
    for (const char* name : {"bitfile", "bitlist"}) {
        const parameter_value* p = input.find(name);
        if (p && !p->text.empty()) return false;
    }
    return true;
}

// Symbols the source synthesises: trunc(|stop time| / T + 1), one without a transient.
inline std::optional<double> symbol_count(const advice_input& input) {
    std::optional<iq_timing> timing = iq_timing_of(input);
    if (!timing) return std::nullopt;
    double stop = input.analysis.transient ? std::fabs(input.analysis.stop_time) : 0.0;
    return std::trunc(stop * timing->symbol_rate + 1.0);
}

}  // namespace korvi::client::advice
