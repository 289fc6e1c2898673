// Instance names of any bytes, whitespace included, as a host other than the netlist reader may
// hand them: the input is two names split at its first byte's position. Each stem must stay one
// file name (no '/', no NUL, no leading '.', within its bound, UTF-8), and two distinct names of
// at most the bound's length must give distinct stems, so that no result file overwrites another.
#include <cstdint>
#include <string>

#include "result_file_stem.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = data[0] < text.size() ? data[0] : text.size();
    const std::string a = text.substr(0, split), b = text.substr(split);
    const std::string stem_a = checked_stem(a), stem_b = checked_stem(b);
    // Short names map one to one; long ones end in a hash, where a collision is refused instead.
    const bool short_names = stem_a.find('~') == std::string::npos && stem_b.find('~') == std::string::npos;
    if (short_names && a != b && stem_a == stem_b) std::abort();
    return 0;
}
