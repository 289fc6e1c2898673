/*
 * Turns a filter choice into taps: choice_of picks the table entry, check_shape_parameter
 * validates the one parameter that entry reads, and the entry's design function computes the taps.
 * The parameter list links the last two steps, because the designs read its first element. The
 * choice must therefore be looked up and checked before a design runs, and a rejected check must
 * stop the set-up there. Both normalizing designs run design_unnormalized first, then rescale the
 * taps it produced.
 */
#include "models/iq_sources/filter_choice.hpp"

#include "iq/pulses/cosine_pulse.hpp"
#include "iq/pulses/gaussian_pulse.hpp"
#include "iq/pulses/raised_cosine.hpp"
#include "iq/pulses/rectangular_pulse.hpp"
#include "iq/pulses/tap_normalization.hpp"

namespace korvi {

iq::design_error design_unnormalized(std::vector<double>& taps, iq::pulse_shape shape,
                                     const filter_parameter_list& list, const iq::waveform_timing& timing,
                                     int32_t tap_count) {
    const double rs = timing.symbol_rate;
    const double fs = timing.sample_rate;
    switch (shape) {
        // Element 0 is the roll-off here only because check_shape_parameter puts the shape
        // parameter ahead of normalizeScheme. For a choice without a shape parameter, element 0 is
        // normalizeScheme itself, so the cosine and rectangular cases leave the list alone.
        case iq::pulse_shape::raised_cosine: return iq::design_raised_cosine(taps, rs, fs, tap_count, list.at(0));
        case iq::pulse_shape::root_raised_cosine:
            return iq::design_root_raised_cosine(taps, rs, fs, tap_count, list.at(0));
        case iq::pulse_shape::cosine: return iq::design_cosine_pulse(taps, rs, fs, tap_count);
        case iq::pulse_shape::gaussian: return iq::design_gaussian_pulse(taps, rs, fs, list.at(0), tap_count);
        case iq::pulse_shape::rectangular:
            if (auto failed = iq::check_tap_limit(shape, tap_count)) return failed;
            return iq::design_rectangular_pulse(taps, rs, timing.upsampling_period, tap_count);
    }
    return std::nullopt;
}

iq::design_error design_abs_sum_normalized(std::vector<double>& taps, iq::pulse_shape shape,
                                           const filter_parameter_list& list, const iq::waveform_timing& timing,
                                           int32_t tap_count) {
    if (auto failed = design_unnormalized(taps, shape, list, timing, tap_count)) return failed;
    return iq::normalize_abs_sum(taps, shape);
}

iq::design_error design_peak_length_normalized(std::vector<double>& taps, iq::pulse_shape shape,
                                               const filter_parameter_list& list, const iq::waveform_timing& timing,
                                               int32_t tap_count) {
    if (auto failed = design_unnormalized(taps, shape, list, timing, tap_count)) return failed;
    // The reciprocal of the symbol rate is the symbol period: 1e6 symbols per second give 1e-6
    // seconds.
    return iq::normalize_peak_length(taps, timing.upfactor, 1.0 / timing.symbol_rate, shape);
}

const filter_choice& choice_of(std::span<const filter_choice> table, double filtChoice) {
    // The range tests come before the cast, so only a value from 1 to the table's size becomes an
    // index; NaN fails them too. With five entries, 2 selects index 1, while 0, 2.5 and 6 take the
    // last entry. The table must not be empty, and the returned reference lives only as long as
    // the table.
    const bool listed = filtChoice >= 1 && filtChoice <= static_cast<double>(table.size()) && is_integer(filtChoice);
    return listed ? table[static_cast<size_t>(filtChoice) - 1] : table.back();
}

filter_parameter_list check_shape_parameter(iq_validation& check, const filter_choice& choice,
                                            const iq_shaping_parameters& p) {
    switch (choice.parameter) {
        case shape_parameter::roll_off:
            // The failed check has already marked the set-up as rejected, so the empty list is not
            // meant to reach a design.
            if (!check.check_roll_off(p.rollOff)) return {};
            return {p.rollOff, p.normalizeScheme};
        case shape_parameter::bandwidth_time:
            if (!check.check_bandwidth_time(p.BT)) return {};
            return {p.BT, p.normalizeScheme};
        case shape_parameter::no_parameter: break;
    }
    return {p.normalizeScheme};
}

}  // namespace korvi
