/*
 * Supplies what the pulse designs share when they refuse an instance: the shape's name, the
 * diagnostics that carry it, and the upper limit on taps. Each diagnostic pairs a template with
 * its arguments, listed in the order of the $ numbers.
 */
#include "iq/pulses/pulse_shape.hpp"

#include <string>

namespace korvi::iq {

std::string_view pulse_shape_name(pulse_shape shape) {
    switch (shape) {
        case pulse_shape::raised_cosine: return "raised-cosine spectrum";
        case pulse_shape::root_raised_cosine: return "root-raised-cosine spectrum";
        case pulse_shape::cosine: return "cosine pulse";
        case pulse_shape::gaussian: return "Gaussian pulse";
        case pulse_shape::rectangular: return "rectangular pulse";
    }
    return "pulse";
}

diagnostic too_few_taps(pulse_shape shape, std::int64_t taps_needed, std::int32_t tap_count) {
    // Singular and plural are separate whole templates, so the choice is made here and the
    // arguments are the same for both.
    return {taps_needed == 1 ? "$1 needs at least $2 tap for one symbol (nTaps = $3)"
                             : "$1 needs at least $2 taps for one symbol (nTaps = $3)",
            {std::string(pulse_shape_name(shape)), taps_needed, std::int64_t{tap_count}}};
}

diagnostic no_sample_per_symbol(pulse_shape shape, double samples_per_symbol) {
    return {"$1 needs at least one sample per symbol (samples per symbol = $2)",
            {std::string(pulse_shape_name(shape)), samples_per_symbol}};
}

design_error check_tap_limit(pulse_shape shape, std::int32_t tap_count) {
    // 1048576 taps pass and 1048577 are refused. Zero and negative counts pass as well, so a
    // design that cannot take them has to test for them itself.
    if (tap_count > max_tap_count)
        return diagnostic{"$1 takes at most $2 taps (nTaps = $3)",
                          {std::string(pulse_shape_name(shape)), std::int64_t{max_tap_count}, std::int64_t{tap_count}}};
    return std::nullopt;
}

}  // namespace korvi::iq
