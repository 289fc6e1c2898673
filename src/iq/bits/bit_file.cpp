/*
 * Reads a whole bit file into memory and hands it on as one unbroken run of characters. Opening,
 * type check, size check, reading and whitespace removal follow in that order on a single
 * descriptor. bitlist is assigned only after the last step that can refuse the file, so an early
 * return leaves it as it was.
 */
#include "iq/bits/bit_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvi::iq {

namespace {

constexpr std::uint64_t echo_allowance = std::uint64_t{1} << 20;

// Closes the descriptor on every return path. Copying is deleted because two owners would close
// the same number twice.
class file_descriptor {
public:
    explicit file_descriptor(int value) : value_(value) {}
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    ~file_descriptor() {
        if (value_ >= 0) ::close(value_);
    }
    int get() const { return value_; }

private:
    int value_;
};

std::string refusal(const std::string& bitfile, const std::string& reason) {
    return "Bitfile(" + bitfile + ") " + reason;
}

// Takes the reason from errno, so it has to follow the failed call before another call can change
// it.
std::string read_failure(const std::string& bitfile) {
    return refusal(bitfile, std::string("cannot be read: ") + std::strerror(errno));
}

// A fixed set, so the joined text does not depend on the locale as it would with std::isspace.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// For 100 needed bits the limit is 2 × 101 + 1048576 = 1048778 bytes; a negative count is taken as
// 0.
std::uint64_t bit_file_byte_limit(std::int64_t needed_bits) {
    return 2 * (static_cast<std::uint64_t>(std::max<std::int64_t>(needed_bits, 0)) + 1) + echo_allowance;
}

std::optional<std::string> load_bit_text(const std::string& bitfile, std::string& bitlist, std::uint64_t byte_limit,
                                         bit_source_diagnostics& diagnostics) {
    // Non-blocking, so that opening a FIFO cannot wait for a writer; the type check below refuses it.
    const file_descriptor file(::open(bitfile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        diagnostics.emit_message(severity_warning, "Bitfile($1) not found.", bitfile);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return read_failure(bitfile);
    if (!S_ISREG(status.st_mode)) return refusal(bitfile, "is not a regular file");
    const std::string limit_text =
        "is larger than the " + std::to_string(byte_limit) + " bytes the TRAN stop time can use";
    if (static_cast<std::uint64_t>(status.st_size) > byte_limit) return refusal(bitfile, limit_text);

    // One byte past the limit tells a file that grew since fstat.
    std::string contents(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        // A full buffer doubles up to byte_limit + 1, and filling that last size proves the file
        // too large. With a limit of 10 and a reported size of 4 it grows 5, 10, 11.
        if (filled == contents.size()) {
            if (contents.size() > byte_limit) return refusal(bitfile, limit_text);
            contents.resize(std::min<std::uint64_t>(2 * contents.size(), byte_limit + 1));
        }
        const ssize_t got = ::read(file.get(), contents.data() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return read_failure(bitfile);
        // The buffer has room left here, so 0 means end of file and not an empty request.
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    contents.resize(filled);
    contents.erase(std::remove_if(contents.begin(), contents.end(), is_separator), contents.end());

    if (!bitlist.empty()) {
        diagnostics.emit_text(severity_warning, "Both bitlist and bitfile given, bitfile used.");
    }
    bitlist = std::move(contents);
    diagnostics.trace() << bitlist << std::endl;
    return std::nullopt;
}

}  // namespace korvi::iq
