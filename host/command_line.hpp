// The command line of korvi-host.
#pragma once

#include <stdexcept>
#include <string>

#include "message_log.hpp"

namespace korvi_host {

class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct options {
    std::string netlist;
    std::string out_dir;  // empty: a folder named after the netlist in the current directory
    std::string library;  // empty: default_library_path()
    bool plot = false;
    bool report = false;                     // --report: signal-quality report (report.md, report.json, figures)
    bool sigmf = false;                      // --sigmf: each I/Q waveform as a SigMF recording
    std::string sigmf_datatype = "cf64_le";  // --sigmf-datatype: cf32_le or cf64_le
    bool sigmf_peak_scale = false;           // --sigmf-scale peak: the largest |I + jQ| becomes 1
    bool help = false;
    bool list_models = false;  // --models: list the library's models, run nothing
    std::string params_model;  // --params MODEL: list a model's parameters, run nothing
    verbosity level = verbosity::normal;
};

options parse_command_line(int argc, const char* const* argv);
const char* usage_text();

}  // namespace korvi_host
