#pragma once

namespace korvi::iq {

// The waveforms are defined with these cut-off values, not with full-precision π: every result
// depends on them to the last bit, so they are kept exactly as written.

// PSK constellation angles: 6.28318, short of 2π by about 5.3e-6.
inline constexpr double psk_truncated_two_pi = 6.28318;

// Filter designs and the CPM phase: π and 2π cut after nine decimals.
inline constexpr double truncated_pi = 3.141592653;
inline constexpr double truncated_two_pi = 6.283185306;

}  // namespace korvi::iq
