/*
 * Drives Newton point by point through a lambda sweep or a time grid and turns each converged
 * solution into one table row. Both analyses keep one solver and one solution vector for the whole
 * run, so each point starts from the one before.
 */
#include "analyses.hpp"

#include <algorithm>

#include "newton_solver.hpp"
#include "progress_meter.hpp"

namespace korvi_host {

recorder::recorder(const std::string& first, const std::vector<std::pair<std::string, column_reader>>& columns) {
    std::vector<std::string> names{first};
    for (const auto& [name, read] : columns) {
        names.push_back(name);
        readers.push_back(read);
    }
    table = result_table(names);
}

void recorder::record(double first, const std::vector<double>& solution) {
    std::vector<double> row{first};
    for (const column_reader& read : readers) row.push_back(read(solution));
    table.add_row(row);
}

namespace {

// The order matters: accept takes the solved point, and output columns read what the devices hold
// at that moment, so recording has to finish before the next solve.
void converge(const circuit& c, newton_solver& newton, std::vector<double>& solution, const point_context& at,
              const std::vector<recorder*>& recorders, double first) {
    newton.solve(solution, at);
    c.system().accept(solution, at);
    for (recorder* r : recorders) r->record(first, solution);
}

}  // namespace

void run_operating_point(const circuit& c, std::vector<double>& solution, std::vector<recorder*> recorders, int steps) {
    newton_solver newton(c.system());
    for (int k = 0; k <= steps; ++k) {
        point_context at;
        // steps is the divisor and must be at least 1; with 10, k = 3 gives lambda 0.3.
        at.lambda = static_cast<double>(k) / steps;
        converge(c, newton, solution, at, recorders, at.lambda);
    }
}

void run_transient(const circuit& c, const transient_analysis& tran, std::vector<double>& solution,
                   std::vector<recorder*> recorders, bool show_progress, const point_observer& observe) {
    newton_solver newton(c.system());
    progress_meter progress("tran", show_progress);
    long long steps = tran.steps();
    double previous = 0.0;
    for (long long i = 0; i <= steps; ++i) {
        point_context at;
        at.transient = true;
        // Multiplying by i avoids the rounding drift of a running sum, and min keeps the end at
        // tstop: with tstep 3 and tstop 10, i = 4 gives 10, not 12, and a step of 1.
        at.time = std::min(static_cast<double>(i) * tran.tstep, tran.tstop);
        at.step = at.time - previous;
        previous = at.time;
        converge(c, newton, solution, at, recorders, at.time);
        if (observe) observe(at.time, solution);
        progress.update(static_cast<double>(i) / static_cast<double>(steps), at.time);
    }
}

}  // namespace korvi_host
