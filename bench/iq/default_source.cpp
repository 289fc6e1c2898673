/*
 * Derives a filter set-up's waveform timing, then designs its raised-cosine taps from that
 * timing's symbol and sample rates.
 */
#include "default_source.hpp"

#include <stdexcept>

#include "iq/pulses/raised_cosine.hpp"

namespace korvi::iq::bench {

waveform_timing default_timing(const filter_setup& setup) {
    return make_waveform_timing(bit_rate, bits_per_symbol, setup.upfactor);
}

std::vector<double> default_taps(const filter_setup& setup) {
    const waveform_timing timing = default_timing(setup);
    std::vector<double> taps;
    // An error converts to true, so a failed design throws instead of returning its taps.
    if (const design_error error =
            design_raised_cosine(taps, timing.symbol_rate, timing.sample_rate, setup.tap_count, roll_off)) {
        throw std::runtime_error(error->template_text);
    }
    return taps;
}

}  // namespace korvi::iq::bench
