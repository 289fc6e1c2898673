/*
 * Picks the filter form by the taps each output meets, not by the total number of taps.
 */
#include "iq/filters/filter_form.hpp"

#include <algorithm>

namespace korvi::iq {

std::size_t taps_per_output(std::size_t tap_count, upsampling_method method, std::int32_t upsampling_period) {
    if (method == upsampling_method::hold) return tap_count;
    // A period below 1 counts as 1, which keeps the division defined.
    const auto period = static_cast<std::size_t>(std::max(upsampling_period, 1));
    // Rounds up: 10 taps with period 4 give 13 / 4 = 3.
    return (tap_count + period - 1) / period;
}

filter_form choose_filter_form(std::size_t tap_count, upsampling_method method, std::int32_t upsampling_period) {
    return taps_per_output(tap_count, method, upsampling_period) > fft_filter_threshold ? filter_form::fft
                                                                                        : filter_form::direct;
}

}  // namespace korvi::iq
