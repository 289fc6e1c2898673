/*
 * Collects bytes in a memory buffer, passes them to the descriptor of a temporary file and gives
 * that file its final name in commit. fd_ and temporary_ record what is still open or on disk: the
 * destructor closes a descriptor that is not negative and unlinks a name that is not empty. A
 * write or commit that throws is therefore cleaned up when the object goes out of scope.
 */
#include "output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace korvi_host {
namespace {

constexpr std::size_t buffer_bytes = 1 << 20;

// Hidden, and unique per process and file, so two runs into one folder never share one.
std::filesystem::path temporary_beside(const std::filesystem::path& target, unsigned attempt) {
    static std::atomic<unsigned> serial{0};
    std::string name(1, '.');
    name.append(target.filename().string()).append(".part-").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(serial++)).append("-").append(std::to_string(attempt));
    return target.parent_path() / name;
}

}  // namespace

output_file::output_file(std::filesystem::path target) : target_(std::move(target)) {
    // O_EXCL makes open fail with EEXIST when the name is taken, and then the next attempt number
    // is tried, up to 100. Other errors end the loop at once.
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = temporary_beside(target_, attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            // Saved first, since later calls may change errno.
            int error = errno;
            temporary_.clear();
            fail(error);
        }
    }
    buffer_.reserve(buffer_bytes);
}

output_file::~output_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void output_file::fail(int error) {
    throw std::runtime_error("cannot write " + target_.string() + ": " + std::strerror(error));
}

void output_file::write(std::string_view bytes) {
    // Flushing before a large piece is written directly keeps the bytes in order. With 1000000
    // bytes held, 100000 more would pass the 1048576 limit, so the held bytes go out first and the
    // new ones start an empty buffer.
    if (buffer_.size() + bytes.size() > buffer_bytes) flush_buffer();
    if (bytes.size() >= buffer_bytes)
        write_all(bytes);
    else
        buffer_.append(bytes);
}

void output_file::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        // A signal that interrupts the call before anything is written only repeats it, and a
        // short write goes on with the remaining bytes.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail(written < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void output_file::flush_buffer() {
    write_all(buffer_);
    buffer_.clear();
}

void output_file::commit() {
    flush_buffer();
    int closed = ::close(fd_);
    // Reset before the result is checked, so that the destructor does not close the same number
    // again after a throw.
    fd_ = -1;
    if (closed != 0) fail(errno);
    // rename replaces the directory entry itself, a symbolic link included.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    // The temporary name no longer exists, so the destructor must have nothing to unlink.
    temporary_.clear();
}

void write_whole_file(const std::filesystem::path& file, std::string_view text) {
    output_file out(file);
    out.write(text);
    out.commit();
}

}  // namespace korvi_host
