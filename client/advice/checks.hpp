// The advice checks, one per file of this folder, declared from the list in checks.def.
#pragma once

#include <vector>

#include "korvi_client/advice.hpp"

namespace korvi::client::advice {

#define KORVI_ADVICE_CHECK(name) void name(const advice_input& input, std::vector<warning>& out);
#include "checks.def"
#undef KORVI_ADVICE_CHECK

// True for the three I/Q sources.
bool is_iq_source(const advice_input& input);

// True when an I/Q source handed far more samples than the transient has steps
// (samples_far_beyond_steps); stepping over its samples is then no trap of its own.
bool far_more_samples_than_steps(const advice_input& input);

}  // namespace korvi::client::advice
