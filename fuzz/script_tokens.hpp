#pragma once
// Splits the text of a target's input into netlist-like tokens: blanks separate them, except inside
// "..." or [...], which stay one token; "*" starts a comment line and "+" a continuation.
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi_fuzz {

inline std::vector<std::string> script_tokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < text.size()) {
        const size_t line_end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, line_end - at);
        at = line_end + 1;
        if (!line.empty() && line.front() == '*') continue;
        size_t i = 0;
        while (i < line.size()) {
            if (std::isspace(static_cast<unsigned char>(line[i])) || (i == 0 && line[i] == '+')) {
                ++i;
                continue;
            }
            std::string token;
            char closing = 0;
            for (; i < line.size(); ++i) {
                const char c = line[i];
                if (closing == 0 && std::isspace(static_cast<unsigned char>(c))) break;
                if (closing == 0 && (c == '"' || c == '['))
                    closing = c == '"' ? '"' : ']';
                else if (c == closing)
                    closing = 0;
                token += c;
            }
            tokens.push_back(std::move(token));
        }
    }
    return tokens;
}

// A number as netlists write it (4.7k, 2meg, 1e-6, 10us); empty when the text is none.
inline std::optional<double> script_number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    std::string suffix(end);
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, double> scales[] = {{"meg", 1e6}, {"f", 1e-15}, {"p", 1e-12},
                                                            {"n", 1e-9},  {"u", 1e-6},  {"m", 1e-3},
                                                            {"k", 1e3},   {"g", 1e9},   {"t", 1e12}};
    for (const auto& [prefix, scale] : scales)
        if (suffix.rfind(prefix, 0) == 0) return value * scale;
    return value;
}

// The text between the quotes of "...", or the text itself.
inline std::string unquoted(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

inline std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace korvi_fuzz
