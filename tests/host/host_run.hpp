// Runs korvi-host on a netlist written into a fresh folder and reads back what it wrote.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace korvi_host_test {

using csv_columns = std::map<std::string, std::vector<double>>;

struct host_run {
    int status = -1;     // exit status, or -1 when korvi-host did not exit normally
    std::string output;  // standard output and standard error together
    std::filesystem::path out_dir;

    csv_columns csv(const std::string& file) const;
};

// Writes `netlist` as <folder>/<name>.cir, with `name` a folder of its own, and runs korvi-host
// on it with the library under test and the extra arguments.
host_run run_korvi_host(const std::string& name, const std::string& netlist, const std::vector<std::string>& args = {});

// Runs korvi-host with `args` alone (no netlist, no --out) from a fresh folder `name`.
host_run run_korvi_host_without_netlist(const std::string& name, const std::vector<std::string>& args);

// A fresh folder of the test's own, `name` inside the test run's folder.
std::filesystem::path test_folder(const std::string& name);

// Runs korvi-host from `working_folder` on `netlist_file` as given (relative to that folder or
// absolute); results go to <working_folder>/out. `ulimit_options`, when given, are set by the
// shell first (for instance "-f 8" for a file-size limit of 8 blocks).
host_run run_korvi_host_from(const std::filesystem::path& working_folder, const std::string& netlist_file,
                             const std::vector<std::string>& args = {}, const std::string& ulimit_options = "");

}  // namespace korvi_host_test
