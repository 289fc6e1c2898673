/*
 * Runs korvi-host through the shell and turns what it leaves behind into values a test can check.
 * Each runner builds one command line that first changes into a folder, with paths and arguments
 * passed through quoted, and run_command waits for it and reads the gathered output into a
 * host_run. Runs on a netlist also set out_dir, from which csv reads its columns. test_folder
 * empties the folder it returns, so CSV files must be read before the same name is used again.
 */
#include "host_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korvi_host_test {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds
    // \' and reopens it: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command with its standard output and error gathered in <folder>/output.txt.
host_run run_command(std::string command, const fs::path& folder) {
    // The redirection binds to the last command of an && chain and is opened after the cd, so
    // folder must be absolute.
    command += " > " + quoted((folder / "output.txt").string()) + " 2>&1";
    int status = std::system(command.c_str());
    host_run run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = read_text(folder / "output.txt");
    return run;
}

}  // namespace

csv_columns host_run::csv(const std::string& file) const {
    std::ifstream in(out_dir / file);
    if (!in) throw std::runtime_error("korvi-host wrote no " + file + "; it said:\n" + output);
    std::string line;
    std::getline(in, line);
    // RFC 4180 header: a quoted name may hold commas, its quotes doubled.
    std::vector<std::string> names(1);
    bool quoted_field = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        char c = line[k];
        // This test must precede the toggle below, or a doubled quote would close and reopen the
        // field and be lost: "a""b" yields a"b.
        if (quoted_field && c == '"' && k + 1 < line.size() && line[k + 1] == '"')
            names.back() += line[++k];
        else if (c == '"')
            quoted_field = !quoted_field;
        else if (c == ',' && !quoted_field)
            names.emplace_back();
        else
            names.back() += c;
    }
    csv_columns columns;
    while (std::getline(in, line)) {
        std::stringstream row(line);
        std::string cell;
        for (const std::string& name : names) {
            std::getline(row, cell, ',');
            columns[name].push_back(std::stod(cell));
        }
    }
    return columns;
}

fs::path test_folder(const std::string& name) {
    // The process id keeps test programs that run at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("korvi_host_test_" + std::to_string(getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

host_run run_korvi_host_without_netlist(const std::string& name, const std::vector<std::string>& args) {
    fs::path folder = test_folder(name);
    std::string command = "cd " + quoted(folder.string()) + " && " + quoted(KORVI_HOST_EXECUTABLE) + " --library " +
                          quoted(KORVI_LIBRARY_PATH);
    for (const std::string& arg : args) command.append(" ").append(quoted(arg));
    return run_command(command, folder);
}

host_run run_korvi_host(const std::string& name, const std::string& netlist, const std::vector<std::string>& args) {
    fs::path folder = test_folder(name);
    // The temporary stream is closed at the end of this statement, so the netlist is written out
    // before korvi-host opens it.
    std::ofstream(folder / (name + ".cir")) << netlist;
    return run_korvi_host_from(folder, name + ".cir", args);
}

host_run run_korvi_host_from(const fs::path& folder, const std::string& netlist_file,
                             const std::vector<std::string>& args, const std::string& ulimit_options) {
    std::string command = "cd " + quoted(folder.string()) + " && ";
    // The options stay unquoted so that "-d 524288" reaches ulimit as two words; the limit holds
    // for this shell and its korvi-host, not for the test process.
    if (!ulimit_options.empty()) command += "ulimit " + ulimit_options + " && ";
    command += quoted(KORVI_HOST_EXECUTABLE) + " " + quoted(netlist_file) + " --out out --library " +
               quoted(KORVI_LIBRARY_PATH);
    for (const std::string& arg : args) command.append(" ").append(quoted(arg));
    host_run run = run_command(command, folder);
    run.out_dir = folder / "out";
    return run;
}

}  // namespace korvi_host_test
