#pragma once

#include <vector>

#include "iq/assembly/waveform_timing.hpp"

namespace korvi::iq::bench {

// The sources' default parameters: M 4, Fb 1228800, upfactor 10, upChoice 1, filtChoice 1, nTaps 31,
// rollOff 0.35, freq_deviation 307200 (h = 1).
inline constexpr double alphabet_size = 4;
inline constexpr int bits_per_symbol = 2;
inline constexpr double bit_rate = 1228800;
inline constexpr double upfactor = 10;
inline constexpr int tap_count = 31;
inline constexpr double roll_off = 0.35;
inline constexpr double modulation_index = 1.0;
inline constexpr double level_spacing = 2.0;

// The filter set-ups the benchmarks compare: the defaults, and 49 taps at upfactor 8.
struct filter_setup {
    int tap_count;
    double upfactor;
};
inline constexpr filter_setup defaults{tap_count, upfactor};
inline constexpr filter_setup taps_49_upfactor_8{49, 8};

waveform_timing default_timing(const filter_setup& setup = defaults);

// The raised-cosine taps of the default source, or of the source with this filter set-up.
std::vector<double> default_taps(const filter_setup& setup = defaults);

}  // namespace korvi::iq::bench
