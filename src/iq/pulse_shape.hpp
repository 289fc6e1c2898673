#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvi::iq {

enum class pulse_shape { raised_cosine, root_raised_cosine, cosine, gaussian, rectangular };

// Empty when the taps were designed or normalised; otherwise the reason, which the model issues at
// severity 4 before rejecting the instance.
using design_error = std::optional<std::string>;

std::string_view pulse_shape_name(pulse_shape shape);

// "cosine pulse needs at least 11 taps for one symbol (nTaps = 5)".
std::string too_few_taps(pulse_shape shape, std::int64_t taps_needed, std::int32_t tap_count);

// For a symbol period shorter than one sample, which leaves a pulse no length to measure.
std::string no_sample_per_symbol(pulse_shape shape, double samples_per_symbol);

}  // namespace korvi::iq
