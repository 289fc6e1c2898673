#include "nearest_names.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace korvi_host {
namespace {

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Levenshtein distance, with a swap of two neighbouring letters counted as one edit.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    std::iota(d[0].begin(), d[0].end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t substitution = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + substitution});
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// Letter case and underscores dropped: "dead_time" and "DeadTime" are both "deadtime".
std::string squeezed(const std::string& name) {
    std::string s;
    for (char c : name)
        if (c != '_') s += folded(c);
    return s;
}

// A name that a candidate begins with, such as dead_time for dead_time_igbt, is a shortening
// rather than a misspelling; four letters at least, so that short words match nothing by chance.
bool shortens(const std::string& name, const std::string& candidate) {
    std::string a = squeezed(name), b = squeezed(candidate);
    return a.size() >= 4 && a.size() < b.size() && b.compare(0, a.size(), a) == 0;
}

}  // namespace

std::vector<std::string> nearest_names(const std::string& name, const std::vector<std::string>& candidates) {
    // A third of the name's letters may be wrong, at least one and at most three.
    std::size_t allowed = std::clamp<std::size_t>(name.size() / 3, 1, 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& candidate : candidates) {
        std::size_t distance = edit_distance(name, candidate);
        if (distance > allowed && shortens(name, candidate)) distance = allowed;
        if (distance <= allowed) near.emplace_back(distance, candidate);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (const auto& entry : near) {
        if (names.size() == 3 || entry.first > near.front().first) break;
        names.push_back(entry.second);
    }
    return names;
}

std::string did_you_mean(const std::string& name, const std::vector<std::string>& candidates) {
    std::vector<std::string> names = nearest_names(name, candidates);
    if (names.empty()) return "";
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text + "?)";
}

}  // namespace korvi_host
