#include "korvi_client/file_stem.hpp"

#include <cstdint>

#include "korvi_client/utf8_sequence.hpp"

namespace korvi::client {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

bool kept_ascii(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '+' || c == '.';
}

// FNV-1a: the same digits on every machine.
std::uint64_t name_hash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

void append_escaped(std::string& out, unsigned char byte) {
    out += '%';
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 0xF];
}

// C1 controls (U+0080 to U+009F) and the no-break space that starts U+00A0 stay escaped too: a
// two-byte sequence with lead 0xC2 below 0xA1.
bool kept_sequence(std::string_view text, std::size_t at, std::size_t length) {
    if (length < 2) return false;
    return !(static_cast<unsigned char>(text[at]) == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA1);
}

}  // namespace

std::string file_stem(std::string_view instance_name) {
    constexpr std::size_t kept_bytes = max_stem_bytes - 17;  // room for '~' and the hash
    std::string stem;
    std::size_t fitting = 0;  // the stem's length at the last whole piece within kept_bytes
    for (std::size_t at = 0; at < instance_name.size();) {
        std::size_t length = utf8_sequence_length(instance_name, at);
        const auto byte = static_cast<unsigned char>(instance_name[at]);
        if (length == 1 && kept_ascii(byte) && !(at == 0 && byte == '.')) {
            stem += instance_name[at];
        } else if (kept_sequence(instance_name, at, length)) {
            stem.append(instance_name.substr(at, length));
        } else {
            append_escaped(stem, byte);
            length = 1;
        }
        at += length;
        if (stem.size() <= kept_bytes) fitting = stem.size();
    }
    if (stem.size() > max_stem_bytes) {
        stem.resize(fitting);
        stem += '~';
        const std::uint64_t hash = name_hash(instance_name);
        for (int shift = 60; shift >= 0; shift -= 4) stem += hex_digits[(hash >> shift) & 0xF];
    }
    return stem.empty() ? "%" : stem;
}

}  // namespace korvi::client
