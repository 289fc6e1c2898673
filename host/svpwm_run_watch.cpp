/*
 * Passes the carrier and bus voltages of each svpwm instance to an observer of its own and prints
 * the warnings that result. The constructor prepares the readers, accept() is meant for each time
 * point in turn, and finish() comes once after the last. Both print straight away, so a warning
 * appears while the run is still going.
 */
#include "svpwm_run_watch.hpp"

#include <algorithm>

#include "netlist.hpp"

namespace korvi_host {

svpwm_run_watch::svpwm_run_watch(const elaboration& devices, const circuit& c, std::string netlist, std::ostream* out)
    : netlist_(std::move(netlist)), out_(out) {
    for (const committed_instance& i : devices.instances()) {
        if (i.batch->model() != "svpwm") continue;
        const model_topology& t = i.batch->topology();
        auto node_of = [&](const char* terminal) {
            auto index = std::find(t.node_names.begin(), t.node_names.end(), terminal) - t.node_names.begin();
            // at() checks the index, so a terminal name that is not found throws instead of
            // reading past the nodes.
            return i.element->nodes.at(static_cast<std::size_t>(index));
        };
        // Stays 0 when the model has no such parameter.
        double pwm_freq = 0.0;
        for (const parameter_reading& p : i.batch->read_parameters(i.id))
            if (same_name(p.name, "pwm_freq")) pwm_freq = p.real;
        int line = i.element->line;
        watched_.push_back({korvi::client::svpwm_run_observer(i.element->name, pwm_freq),
                            c.voltage(node_of("vtrp"), node_of("vtrm"), line),
                            c.voltage(node_of("vdcp"), node_of("vdcm"), line), line});
    }
}

void svpwm_run_watch::accept(double time, const std::vector<double>& solution) {
    for (watched& w : watched_) {
        w.observer.accept(time, w.carrier(solution), w.bus(solution));
        print(w);
    }
}

void svpwm_run_watch::finish() {
    for (watched& w : watched_) {
        w.observer.finish();
        print(w);
    }
}

void svpwm_run_watch::print(watched& w) {
    // The observer is asked for its new warnings even when there is no stream.
    for (const korvi::client::warning& warning : w.observer.take_new())
        if (out_) *out_ << netlist_ << ":" << w.line << ": warning: " << warning.text << "\n";
}

}  // namespace korvi_host
