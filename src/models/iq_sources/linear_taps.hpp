#pragma once
// The pulse shapes of the PSK and QAM sources: the two spectra designs unnormalised, the cosine and
// Gaussian pulses normalised to an absolute sum of 1.
#include <vector>

#include "iq/pulse_shape.hpp"
#include "iq/waveform_timing.hpp"
#include "models/iq_sources/iq_validation.hpp"

namespace korvi {

// filtChoice 1 to 4; the list holds the shape parameter first.
iq::design_error design_linear_taps(std::vector<double>& taps, int filter_choice, const filter_parameter_list& list,
                                    const iq::waveform_timing& timing, int32_t tap_count);

// choices 1 and 2: [rollOff, normalizeScheme], empty when the roll-off failed; 3: [normalizeScheme];
// the others: [BT, normalizeScheme], empty when BT failed if `empty_on_failed_bt`.
filter_parameter_list linear_filter_parameters(double filtChoice, double rollOff, double BT, double normalizeScheme,
                                               bool roll_off_passed, bool bt_passed, bool empty_on_failed_bt);

}  // namespace korvi
