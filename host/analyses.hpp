// The two analyses: the operating point, reached by a continuation sweep of lambda from 0 to 1,
// and a fixed-step transient from 0 to tstop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "circuit.hpp"
#include "netlist.hpp"
#include "result_table.hpp"

namespace korvi_host {

// Result columns filled at every converged point, after the point's first column (lambda or time).
struct recorder {
    result_table table;
    std::vector<column_reader> readers;

    recorder(const std::string& first, const std::vector<std::pair<std::string, column_reader>>& columns);
    void record(double first, const std::vector<double>& solution);
};

// Sweeps lambda over steps + 1 values from 0 to 1; leaves the operating point in `solution`.
void run_operating_point(const circuit& c, std::vector<double>& solution, std::vector<recorder*> recorders,
                         int steps = 10);

// Called with every converged time point after the recorders.
using point_observer = std::function<void(double time, const std::vector<double>& solution)>;

// Steps from t = 0 to tstop, starting Newton from `solution`.
void run_transient(const circuit& c, const transient_analysis& tran, std::vector<double>& solution,
                   std::vector<recorder*> recorders, bool show_progress, const point_observer& observe = {});

}  // namespace korvi_host
