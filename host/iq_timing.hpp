// The timing of a committed I/Q source, from its parameters as the library reads them back:
// k = ceil(log2 M) bits per symbol, symbol rate Fb / k, sample rate Fb * upfactor / k.
#pragma once

#include "elaboration.hpp"
#include "korvi_client/advice.hpp"

namespace korvi_host {

using iq_timing = korvi::client::iq_timing;

iq_timing timing_of(const committed_instance& source);

}  // namespace korvi_host
