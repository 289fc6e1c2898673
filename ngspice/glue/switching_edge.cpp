#include "switching_edge.hpp"

namespace korvi_ngspice {

std::optional<double> edge_breakpoint(double t_before, double t_now, const edge_bracket& edge, double tolerance) {
    if (edge.before - t_before > tolerance) return edge.before;
    if (t_now - edge.after > tolerance) return edge.after;
    return std::nullopt;
}

}  // namespace korvi_ngspice
