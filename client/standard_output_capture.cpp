/*
 * Puts a new file in place of file descriptor 1 and later restores the old one. The switch is made
 * on the descriptor, so it holds for the whole process. Both stream buffers are flushed before
 * each switch, or buffered text would land on the wrong side. finish() may be called once; active_
 * tells the destructor whether that is still to do.
 */
#include "korvi_client/standard_output_capture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace korvi::client {
namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const char* what) {
    throw std::runtime_error("cannot " + std::string(what) + " " + file.string() + ": " + std::strerror(errno));
}

// What the host itself wrote before the capture belongs on its own standard output.
void flush_standard_output() {
    std::cout.flush();
    std::fflush(stdout);
}

}  // namespace

standard_output_capture::standard_output_capture(const std::filesystem::path& file) : file_(file) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) fail(file, "replace");
    // O_EXCL fails if anything, a link included, has taken the name since the unlink.
    target_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (target_ < 0) fail(file, "create");
    flush_standard_output();
    saved_ = ::dup(STDOUT_FILENO);  // -1 when the host runs with standard output closed
    if (::dup2(target_, STDOUT_FILENO) < 0) {
        ::close(target_);
        if (saved_ >= 0) ::close(saved_);
        fail(file, "redirect standard output to");
    }
    active_ = true;
}

standard_output_capture::~standard_output_capture() {
    if (active_) finish();
}

std::size_t standard_output_capture::finish() {
    flush_standard_output();
    // No saved descriptor means standard output was closed before, so it is closed again.
    if (saved_ >= 0) {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    } else {
        ::close(STDOUT_FILENO);
    }
    ::close(target_);
    saved_ = target_ = -1;
    active_ = false;
    std::ifstream in(file_, std::ios::binary);
    std::size_t lines = 0;
    // Starting from a line break makes an empty file count 0, while "a\nb" counts 2.
    char last = '\n';
    for (auto c = std::istreambuf_iterator<char>(in); c != std::istreambuf_iterator<char>(); ++c) {
        last = *c;
        if (last == '\n') ++lines;
    }
    if (last != '\n') ++lines;
    in.close();
    if (lines == 0) std::filesystem::remove(file_);
    return lines;
}

std::string commit_log_line(std::string_view instance, std::size_t lines, const std::filesystem::path& log) {
    return std::string(instance) + ": the library's standard output during the commit (" + std::to_string(lines) +
           (lines == 1 ? " line" : " lines") + ") is in " + log.string();
}

}  // namespace korvi::client
