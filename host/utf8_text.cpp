/*
 * Makes text and whole JSON values fit for a JSON file by escaping stray bytes. json_text walks
 * the value recursively, and each string and key goes through escaped_utf8.
 */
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
        // Keys cannot be changed in place, so the object is rebuilt.
        nlohmann::json escaped = nlohmann::json::object();
        for (auto& [key, element] : value.items()) {
            escape_strings(element);
            escaped[escaped_utf8(key)] = std::move(element);
        }
        value = std::move(escaped);
    }
}

}  // namespace

std::string escaped_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (std::size_t length = utf8_sequence_length(text, at)) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        // A lone byte 0xE9 becomes \xE9. Unsigned, because a negative char would give a negative
        // digit index.
        const auto byte = static_cast<unsigned char>(text[at++]);
        out += "\\x";
        out += hex_digits[byte >> 4];
        out += hex_digits[byte & 0xF];
    }
    return out;
}

std::string json_text(nlohmann::json value) {
    // Has to come before dump, which by default throws on invalid UTF-8.
    escape_strings(value);
    return value.dump(2) + '\n';
}

}  // namespace korvi_host
