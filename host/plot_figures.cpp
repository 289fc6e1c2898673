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

std::filesystem::path script_path() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && std::filesystem::exists(exe.parent_path() / "plot_results.py")) return exe.parent_path() / "plot_results.py";
    return std::filesystem::path(KORVI_HOST_SOURCE_DIR) / "plot_results.py";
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
