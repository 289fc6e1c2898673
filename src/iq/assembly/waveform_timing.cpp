/*
 * Derives the rates of a source from its bit rate and counts its samples.
 */
#include "iq/assembly/waveform_timing.hpp"

#include <algorithm>

namespace korvi::iq {

waveform_timing make_waveform_timing(double bit_rate, std::int32_t bits_per_symbol, double upfactor) {
    waveform_timing timing;
    timing.upfactor = upfactor;
    // Clamped before the cast, since converting a double outside int32 is undefined.
    timing.upsampling_period = static_cast<std::int32_t>(std::clamp(upfactor, 1.0, 2147483647.0));
    timing.symbol_rate = bit_rate / bits_per_symbol;
    timing.sample_rate = bit_rate * upfactor / bits_per_symbol;
    timing.sample_period = 1.0 / timing.sample_rate;
    return timing;
}

std::size_t sample_count(std::size_t symbol_count, double upfactor) {
    const double samples = static_cast<double>(symbol_count) * upfactor;
    // 3 symbols at 2.5 give 7.5, so 7 samples; a product below 1 gives 0.
    return samples >= 1.0 ? static_cast<std::size_t>(samples) : 0;
}

}  // namespace korvi::iq
