// The timing of a committed I/Q source, from its parameters as the library reads them back:
// k = ceil(log2 M) bits per symbol, symbol rate Fb / k, sample rate Fb * upfactor / k.
#pragma once

#include "elaboration.hpp"

namespace korvi_host {

struct iq_timing {
    double bits_per_symbol = 1.0;
    double symbol_rate = 1.0;
    double sample_rate = 1.0;
};

iq_timing timing_of(const committed_instance& source);

}  // namespace korvi_host
