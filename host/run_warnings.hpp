// Netlists that run but would not show what their author meant: each warning names the netlist
// line and the value that would mend it. These are the host's judgements, not the library's.
#pragma once

#include <string>
#include <vector>

#include "elaboration.hpp"
#include "netlist.hpp"

namespace korvi_host {

struct run_warning {
    int line = 0;
    std::string text;
};

// Looks at the committed instances against the netlist's analyses: a carrier the transient step
// aliases, waveform samples the step skips, a dead time that keeps the lower switches off, and
// I/Q sources without a transient to size their bit stream.
std::vector<run_warning> run_warnings(const netlist& nets, const elaboration& devices);

}  // namespace korvi_host
