// A result file written whole or not at all. The bytes go to a fresh temporary file beside the
// target, which replaces the target only once every write and the close have succeeded: a full
// disk or a file-size limit leaves the old file (or none) and an error naming the file and the
// reason, never a file cut short, and a symbolic link at the target is replaced, never written
// through.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvi_host {

class output_file {
public:
    explicit output_file(std::filesystem::path target);  // throws std::runtime_error
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();  // removes the temporary file unless committed

    void write(std::string_view bytes);
    // Flushes, closes and renames onto the target; throws std::runtime_error with the path and
    // the system's reason.
    void commit();

private:
    [[noreturn]] void fail(int error);
    void write_all(std::string_view bytes);
    void flush_buffer();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::string buffer_;
};

// Writes `text` as the whole of `file`.
void write_whole_file(const std::filesystem::path& file, std::string_view text);

}  // namespace korvi_host
