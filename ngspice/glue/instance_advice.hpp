// The advice component's warnings about one committed instance, on the simulator's output: the
// same checks korvi-host runs, fed with what ngspice tells the code model (stop time, step and
// maximum step of the transient).
#pragma once

#include <cstddef>
#include <string>

#include "korvi_client/advice.hpp"
#include "korvi_glue.h"
#include "library_access.hpp"

namespace korvi_ngspice {

// The analysis as the code model describes it; every sample time is a breakpoint of the code model.
korvi::client::analysis_settings analysis_of(const korvi_analysis& analysis);

// Reads the instance's real parameters back, runs every check and prints each warning once per
// run of the simulator (a later analysis commits the instance again).
void print_advice(const library_access& library, void* batch, uint32_t id, const std::string& model,
                  const std::string& instance, const korvi::client::analysis_settings& analysis,
                  const korvi::client::vsiq_waveform* handed, const korvi_parameter* given, std::size_t count);

}  // namespace korvi_ngspice
