#include "utf8_text.hpp"

namespace korvi_host {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void escape_strings(nlohmann::json& value) {
    if (value.is_string()) {
        value = escaped_utf8(value.get_ref<const std::string&>());
    } else if (value.is_array()) {
        for (nlohmann::json& element : value) escape_strings(element);
    } else if (value.is_object()) {
        nlohmann::json escaped = nlohmann::json::object();
        for (auto& [key, element] : value.items()) {
            escape_strings(element);
            escaped[escaped_utf8(key)] = std::move(element);
        }
        value = std::move(escaped);
    }
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
    const unsigned char second = byte(at + 1);
    // Overlong forms, the surrogates and code points beyond U+10FFFF are not UTF-8.
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}

std::string escaped_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (std::size_t length = utf8_sequence_length(text, at)) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        out += "\\x";
        out += hex_digits[byte >> 4];
        out += hex_digits[byte & 0xF];
    }
    return out;
}

std::string json_text(nlohmann::json value) {
    escape_strings(value);
    return value.dump(2) + '\n';
}

}  // namespace korvi_host
