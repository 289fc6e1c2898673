#include "engineering_value.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace korvi_host {
namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Scale of the suffix at the start of `rest` and its length; "meg" must win over "m".
std::pair<double, std::size_t> scale_suffix(std::string_view rest) {
    std::string lower;
    for (char c : rest.substr(0, 3)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("meg", 0) == 0) return {1e6, 3};
    if (lower.empty()) return {1.0, 0};
    switch (lower[0]) {
        case 'f': return {1e-15, 1};
        case 'p': return {1e-12, 1};
        case 'n': return {1e-9, 1};
        case 'u': return {1e-6, 1};
        case 'm': return {1e-3, 1};
        case 'k': return {1e3, 1};
        case 'g': return {1e9, 1};
        case 't': return {1e12, 1};
        default: return {1.0, 0};
    }
}

}  // namespace

std::optional<double> parse_engineering_value(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t start = (text[0] == '+') ? 1 : 0;  // from_chars refuses a leading plus
    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) return std::nullopt;
    std::string_view rest(end, static_cast<std::size_t>(last - end));
    auto [scale, length] = scale_suffix(rest);
    rest.remove_prefix(length);
    for (char c : rest) {
        if (!is_letter(c)) return std::nullopt;
    }
    // The scale can carry a finite mantissa past the largest double ("1e308k").
    double scaled = value * scale;
    if (!std::isfinite(scaled)) return std::nullopt;
    return scaled;
}

}  // namespace korvi_host
