// Numbers in the host's messages: six significant digits to read, or three, rounded the safe way,
// for a limit the user is asked to respect.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace korvi::client {

inline std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

namespace number_text_detail {
// `nudge` keeps a value that is a round number up to rounding (2e-7 computed as 1.9999999e-7)
// from being rounded a whole digit away.
inline std::string rounded(double value, double (*round)(double), double nudge) {
    if (!std::isfinite(value) || value == 0.0) return number_text(value);
    double unit = std::pow(10.0, std::floor(std::log10(std::abs(value))) - 2.0);
    return number_text(round(value / unit + nudge) * unit);
}
}  // namespace number_text_detail

// Three significant digits, never above `value`: a safe "at most".
inline std::string at_most_text(double value) { return number_text_detail::rounded(value, std::floor, 1e-6); }
// Three significant digits, never below `value`: a safe "at least".
inline std::string at_least_text(double value) { return number_text_detail::rounded(value, std::ceil, -1e-6); }

}  // namespace korvi::client
