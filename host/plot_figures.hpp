// The figures of --plot: a manifest of what there is to draw, written next to the CSV files, and
// plot_results.py run on that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvi_host {

struct iq_figure {
    std::string name, model, csv;
    double upfactor = 0.0;
    double symbol_offset = 0.0;  // the sample of a symbol's centre, counted from its first sample
};

struct pwm_figure {
    std::string name, csv;
    double pwm_freq = 0.0;
};

struct plot_manifest {
    std::vector<iq_figure> iq;
    std::vector<pwm_figure> pwm;

    void write(const std::filesystem::path& file) const;
};

// Runs /usr/bin/python3 plot_results.py DIR; throws std::runtime_error when it fails.
void draw_figures(const std::filesystem::path& out_dir);

}  // namespace korvi_host
