// Netlists that run but would not show what their author meant: each warning names the netlist
// line and the value that would mend it. These are the hosts' judgements, not the library's.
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

// The advice component's warnings (korvi_client/advice.hpp) for every committed instance, against
// the netlist's transient, each tied to the instance's netlist line.
std::vector<run_warning> run_warnings(const netlist& nets, const elaboration& devices);

}  // namespace korvi_host
