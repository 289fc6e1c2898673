#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "iq/diagnostic.hpp"

namespace korvi::iq {

enum class pulse_shape { raised_cosine, root_raised_cosine, cosine, gaussian, rectangular };

// Empty when the taps were designed or normalised; otherwise the reason, which the model issues at
// severity 4 before rejecting the instance.
using design_error = std::optional<diagnostic>;

std::string_view pulse_shape_name(pulse_shape shape);

// "cosine pulse needs at least 11 taps for one symbol (nTaps = 5)".
diagnostic too_few_taps(pulse_shape shape, std::int64_t taps_needed, std::int32_t tap_count);

// For a symbol period shorter than one sample, which leaves a pulse no length to measure.
diagnostic no_sample_per_symbol(pulse_shape shape, double samples_per_symbol);

// Every design takes 1 to max_tap_count taps: beyond that its taps alone would take memory and time
// out of all proportion to any pulse (a million taps span 100000 symbols at 10 samples per symbol).
inline constexpr std::int32_t max_tap_count = 1 << 20;

// Empty when tap_count <= max_tap_count.
design_error check_tap_limit(pulse_shape shape, std::int32_t tap_count);

}  // namespace korvi::iq
