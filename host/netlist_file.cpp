/*
 * Opens the path, checks the type and size of what was opened, then reads it whole in blocks. The
 * checks use the descriptor and not the path, so they describe the very file that is read.
 */
#include "netlist_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace korvi_host {
namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// Closes the descriptor on every way out, thrown errors included. Copying is deleted because two
// owners would close the same descriptor twice.
class open_file {
public:
    explicit open_file(int descriptor) : fd(descriptor) {}
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    ~open_file() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

}  // namespace

std::string read_netlist_file(const std::string& path) {
    auto fail = [&](const std::string& why) { return std::runtime_error("cannot read " + path + ": " + why); };
    // Non-blocking, so that opening a FIFO without a writer does not wait for one.
    open_file file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0) throw fail(std::strerror(errno));
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) throw fail(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw fail(std::string(kind_of(status.st_mode)) + ", not a netlist file");
    // Shifting right by 20 bits turns bytes into MiB, so the cap prints as 256.
    const std::string too_large =
        "larger than the " + std::to_string(max_netlist_bytes >> 20) + " MiB a netlist may have";
    // Refuses a file that is already too large before reading any of it.
    if (static_cast<std::uintmax_t>(status.st_size) > max_netlist_bytes) throw fail(too_large);
    std::string text;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(file.fd, block, sizeof block);
        // A signal can interrupt the read before any byte arrives; that is no failure, so it is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fail(std::strerror(errno));
        if (got == 0) return text;
        // A file that grows while it is read stops at the cap as well.
        if (text.size() + static_cast<std::size_t>(got) > max_netlist_bytes) throw fail(too_large);
        text.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace korvi_host
