// The svpwm run observer of the advice component (korvi_client/svpwm_run_observer.hpp) on
// korvi-host's transient: one per svpwm instance, fed its carrier and bus sense at every time
// point; each warning is printed once, tied to the instance's netlist line, as the other
// advice warnings are.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "circuit.hpp"
#include "elaboration.hpp"
#include "korvi_client/svpwm_run_observer.hpp"

namespace korvi_host {

class svpwm_run_watch {
public:
    // Warnings go to `out` as "NETLIST:LINE: warning: TEXT"; nothing is printed when out is null.
    svpwm_run_watch(const elaboration& devices, const circuit& c, std::string netlist, std::ostream* out);

    void accept(double time, const std::vector<double>& solution);
    void finish();

private:
    struct watched {
        korvi::client::svpwm_run_observer observer;
        column_reader carrier, bus;
        int line;
    };
    void print(watched& w);

    std::vector<watched> watched_;
    std::string netlist_;
    std::ostream* out_;
};

}  // namespace korvi_host
