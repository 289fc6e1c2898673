// One run of korvi-host: netlist in, CSV files (and figures) out.
#pragma once

#include "command_line.hpp"

namespace korvi_host {

// Throws netlist_error, library_error, analysis_error or std::runtime_error on failure.
void run_simulation(const options& o);

}  // namespace korvi_host
