// The figures of --plot and the signal-quality report of --report: a manifest of what there is to
// draw and measure, written next to the CSV files, and a Python script run on that folder.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace korvi_host {

// plots.json: "iq" and "pwm" hold one object per I/Q source and pulse-width modulator (name, CSV
// file, model, parameters as the library reads them back, timing); "transient" names tran.csv,
// its step and the printed columns, or is null without a transient.
struct plot_manifest {
    nlohmann::json iq = nlohmann::json::array();
    nlohmann::json pwm = nlohmann::json::array();
    nlohmann::json transient;

    void write(const std::filesystem::path& file) const;
};

// Runs /usr/bin/python3 SCRIPT DIR with a script that travels with korvi-host (plot_results.py,
// signal_report.py); throws std::runtime_error when it fails.
void run_figure_script(const std::string& script, const std::filesystem::path& out_dir);

}  // namespace korvi_host
