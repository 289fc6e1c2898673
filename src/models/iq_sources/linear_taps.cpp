/*
 * Packs shape parameters into a list and designs the pulse taps from it. linear_filter_parameters
 * runs no checks itself: the caller passes in their outcomes, and design_linear_taps relies on the
 * resulting order.
 */
#include "models/iq_sources/linear_taps.hpp"

#include "iq/cosine_pulse.hpp"
#include "iq/gaussian_pulse.hpp"
#include "iq/raised_cosine.hpp"
#include "iq/tap_normalization.hpp"

namespace korvi {

iq::design_error design_linear_taps(std::vector<double>& taps, int filter_choice, const filter_parameter_list& list,
                                    const iq::waveform_timing& timing, int32_t tap_count) {
    const double rs = timing.symbol_rate;
    const double fs = timing.sample_rate;
    switch (filter_choice) {
        case 1: return iq::design_raised_cosine(taps, rs, fs, tap_count, list.at(0));
        case 2: return iq::design_root_raised_cosine(taps, rs, fs, tap_count, list.at(0));
        case 3:
            if (auto failed = iq::design_cosine_pulse(taps, rs, fs, tap_count)) return failed;
            return iq::normalize_abs_sum(taps, iq::pulse_shape::cosine);
        // Any choice outside 1 to 3 lands here, so the range has to be checked beforehand.
        default:
            if (auto failed = iq::design_gaussian_pulse(taps, rs, fs, list.at(0), tap_count)) return failed;
            return iq::normalize_abs_sum(taps, iq::pulse_shape::gaussian);
    }
}

filter_parameter_list linear_filter_parameters(double filtChoice, double rollOff, double BT, double normalizeScheme,
                                               bool roll_off_passed, bool bt_passed, bool empty_on_failed_bt) {
    if (filtChoice == 1 || filtChoice == 2)
        return roll_off_passed ? filter_parameter_list{rollOff, normalizeScheme} : filter_parameter_list{};
    // The scheme moves to position 0 here, which is harmless because the cosine case never reads
    // the list.
    if (filtChoice == 3) return {normalizeScheme};
    // With the flag false a failed BT stays in the list, so a non-empty list does not prove that
    // BT passed.
    if (!bt_passed && empty_on_failed_bt) return {};
    return {BT, normalizeScheme};
}

}  // namespace korvi
