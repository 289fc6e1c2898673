/*
 * Turns a filter choice into pulse taps in two steps: check_linear_filter checks the shape
 * parameter and packs it into a list, and design_linear_taps reads position 0 of that list. Both
 * must be given the same choice, because the meaning of that position changes with it.
 */
#include "models/iq_sources/linear_source.hpp"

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
        // at(0) throws std::out_of_range on the empty list that a failed roll-off leaves, so a
        // rejected instance must not get this far.
        case 1: return iq::design_raised_cosine(taps, rs, fs, tap_count, list.at(0));
        case 2: return iq::design_root_raised_cosine(taps, rs, fs, tap_count, list.at(0));
        case 3:
            if (auto failed = iq::design_cosine_pulse(taps, rs, fs, tap_count)) return failed;
            return iq::normalize_abs_sum(taps, iq::pulse_shape::cosine);
        default:
            if (auto failed = iq::design_gaussian_pulse(taps, rs, fs, list.at(0), tap_count)) return failed;
            return iq::normalize_abs_sum(taps, iq::pulse_shape::gaussian);
    }
}

filter_parameter_list check_linear_filter(iq_validation& check, const iq_shaping_parameters& p,
                                          bool empty_on_failed_bt) {
    if (p.filtChoice == 1 || p.filtChoice == 2)
        return check.check_roll_off(p.rollOff) ? filter_parameter_list{p.rollOff, p.normalizeScheme}
                                               : filter_parameter_list{};
    if (p.filtChoice == 3) return {p.normalizeScheme};
    // The check stands first in the condition, so it runs whatever the flag says; with the flag
    // false, a failed BT still goes into the list.
    if (!check.check_bandwidth_time(p.BT) && empty_on_failed_bt) return {};
    return {p.BT, p.normalizeScheme};
}

}  // namespace korvi
