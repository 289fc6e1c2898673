#include "plot_figures.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace korvi_host {
namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Beside the executable in the build tree, in the data folder of the prefix once installed.
std::filesystem::path script_path() {
    std::error_code error;
    const auto exe_dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (!error && std::filesystem::exists(exe_dir / "plot_results.py")) return exe_dir / "plot_results.py";
    return (exe_dir / KORVI_HOST_SCRIPT_FROM_BIN / "plot_results.py").lexically_normal();
}

}  // namespace

void plot_manifest::write(const std::filesystem::path& file) const {
    std::ofstream out(file);
    out << "{\n  \"iq\": [";
    for (std::size_t i = 0; i < iq.size(); ++i) {
        out << (i ? "," : "") << "\n    {\"name\": " << quoted(iq[i].name) << ", \"model\": " << quoted(iq[i].model)
            << ", \"csv\": " << quoted(iq[i].csv) << ", \"upfactor\": " << iq[i].upfactor
            << ", \"symbol_offset\": " << iq[i].symbol_offset << "}";
    }
    out << "\n  ],\n  \"pwm\": [";
    for (std::size_t i = 0; i < pwm.size(); ++i) {
        out << (i ? "," : "") << "\n    {\"name\": " << quoted(pwm[i].name) << ", \"csv\": " << quoted(pwm[i].csv)
            << ", \"pwm_freq\": " << pwm[i].pwm_freq << "}";
    }
    out << "\n  ]\n}\n";
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void draw_figures(const std::filesystem::path& out_dir) {
    std::string python = "/usr/bin/python3";
    std::string script = script_path().string();
    std::string folder = out_dir.string();
    std::vector<char*> argv{python.data(), script.data(), folder.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot run " + python + " for the figures");
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(script + " failed to draw the figures");
}

}  // namespace korvi_host
