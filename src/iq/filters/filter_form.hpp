#pragma once

#include <cstddef>
#include <cstdint>

#include "iq/filters/upsampling.hpp"

namespace korvi::iq {

// How a branch is filtered: the direct form (or its polyphase form after zero stuffing), exact to the
// bit, or block convolution through FFTs, whose work per output grows with log N instead of N.
enum class filter_form { direct, fft };

// Above this many taps per output the FFT form filters. It is faster from a few hundred taps on; the
// limit sits higher so that every set-up up to this many taps keeps the direct form's exact samples.
inline constexpr std::size_t fft_filter_threshold = 1024;

// The taps one output meets: N after holding, ceil(N / Us) after zero stuffing (the other inputs are 0).
std::size_t taps_per_output(std::size_t tap_count, upsampling_method method, std::int32_t upsampling_period);

filter_form choose_filter_form(std::size_t tap_count, upsampling_method method, std::int32_t upsampling_period);

}  // namespace korvi::iq
