// Suggestions for a misspelt name: the known names a few edits away from it.
#pragma once

#include <string>
#include <vector>

namespace korvi_host {

// The candidates nearest to `name` by edit distance, letter case ignored: those at the smallest
// distance, at most three; none when every candidate is too far off to be meant.
std::vector<std::string> nearest_names(const std::string& name, const std::vector<std::string>& candidates);

// " (did you mean a?)", " (did you mean a or b?)", or empty when nothing is near.
std::string did_you_mean(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace korvi_host
