// The library's standard output during one commit, sent to a file: a bit file's echo can run to
// hundreds of thousands of lines, which belong next to the results, not on the simulator's output.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvi::client {

class standard_output_capture {
public:
    // Sends file descriptor 1 into `file`, replaced when it exists (a link is replaced, never
    // written through). Throws std::runtime_error naming the file when it cannot be created.
    explicit standard_output_capture(const std::filesystem::path& file);
    ~standard_output_capture();
    standard_output_capture(const standard_output_capture&) = delete;
    standard_output_capture& operator=(const standard_output_capture&) = delete;

    // Gives file descriptor 1 back and answers the lines written (a last line without its line
    // break counts). An empty file is removed.
    std::size_t finish();

private:
    std::filesystem::path file_;
    int saved_ = -1;
    int target_ = -1;
    bool active_ = false;
};

// The one line a host prints when a commit's output went to `log`: "<instance>: the library's
// standard output during the commit (N lines) is in <log>".
std::string commit_log_line(std::string_view instance, std::size_t lines, const std::filesystem::path& log);

}  // namespace korvi::client
