/*
 * Builds the English texts for refused pulse designs: each message opens with the name looked up
 * for the shape, then states the requirement and the value that missed it.
 */
#include "iq/pulse_shape.hpp"

#include <sstream>

namespace korvi::iq {

std::string_view pulse_shape_name(pulse_shape shape) {
    switch (shape) {
        case pulse_shape::raised_cosine: return "raised-cosine spectrum";
        case pulse_shape::root_raised_cosine: return "root-raised-cosine spectrum";
        case pulse_shape::cosine: return "cosine pulse";
        case pulse_shape::gaussian: return "Gaussian pulse";
        case pulse_shape::rectangular: return "rectangular pulse";
    }
    // Reached only by a value outside the enumerators, as each of the five returns inside the
    // switch.
    return "pulse";
}

std::string too_few_taps(pulse_shape shape, std::int64_t taps_needed, std::int32_t tap_count) {
    std::ostringstream text;
    text << pulse_shape_name(shape) << " needs at least " << taps_needed << (taps_needed == 1 ? " tap" : " taps")
         << " for one symbol (nTaps = " << tap_count << ")";
    return text.str();
}

std::string no_sample_per_symbol(pulse_shape shape, double samples_per_symbol) {
    std::ostringstream text;
    // The stream's default format gives the ratio six significant digits, so 0.123456789 reads
    // 0.123457.
    text << pulse_shape_name(shape) << " needs at least one sample per symbol (samples per symbol = "
         << samples_per_symbol << ")";
    return text.str();
}

}  // namespace korvi::iq
