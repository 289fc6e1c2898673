/*
 * Writes the manifest as JSON and runs a Python script on the output folder as a child process,
 * waiting until it ends. The manifest has to be on disk before a script that reads it is started.
 */
#include "plot_figures.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

#include "output_file.hpp"
#include "utf8_text.hpp"

extern char** environ;

namespace korvi_host {
namespace {

// Beside the executable in the build tree, in the data folder of the prefix once installed.
std::filesystem::path script_path(const std::string& script) {
    std::error_code error;
    // The error_code form reports an unreadable link through error and does not throw.
    const auto exe_dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (!error && std::filesystem::exists(exe_dir / script)) return exe_dir / script;
    // This path is returned unchecked, so a script missing here shows up only as a failed run.
    return (exe_dir / KORVI_HOST_SCRIPT_FROM_BIN / script).lexically_normal();
}

}  // namespace

void plot_manifest::write(const std::filesystem::path& file) const {
    write_whole_file(file, json_text({{"iq", iq}, {"pwm", pwm}, {"transient", transient}}));
}

void run_figure_script(const std::string& script, const std::filesystem::path& out_dir) {
    std::string python = "/usr/bin/python3";
    std::string path = script_path(script).string();
    std::string folder = out_dir.string();
    // The array points into the three local strings and must end in a null pointer. No shell is
    // involved, so blanks in the folder name need no quoting.
    std::vector<char*> argv{python.data(), path.data(), folder.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot run " + python + " for " + script);
    int status = 0;
    waitpid(child, &status, 0);
    // A script ended by a signal counts as failed, like one with a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(path + " failed");
}

}  // namespace korvi_host
