#pragma once
// What the PSK and QAM sources share: the filter checks and parameter list, the pulse shapes (the two
// spectra designs unnormalised, the cosine and Gaussian pulses normalised to an absolute sum of 1),
// and the road from symbols to the handed-off waveform.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "iq/iq_symbols.hpp"
#include "iq/linear_assembly.hpp"
#include "iq/pulse_shape.hpp"
#include "iq/waveform_timing.hpp"
#include "korvi/host_interface.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"
#include "models/iq_sources/iq_source_setup.hpp"
#include "models/iq_sources/iq_validation.hpp"

namespace korvi {

// Checks rollOff for choices 1 and 2 and BT for choice 4 and beyond, and builds the list:
// [rollOff, normalizeScheme], empty when the roll-off failed; [normalizeScheme] for choice 3;
// [BT, normalizeScheme] otherwise, empty when BT failed if `empty_on_failed_bt`.
filter_parameter_list check_linear_filter(iq_validation& check, const iq_shaping_parameters& p,
                                          bool empty_on_failed_bt);

// filtChoice 1 to 4; the list holds the shape parameter first.
iq::design_error design_linear_taps(std::vector<double>& taps, int filter_choice, const filter_parameter_list& list,
                                    const iq::waveform_timing& timing, int32_t tap_count);

// Symbols, taps, assembly and hand-off of a validated PSK or QAM instance. map_symbols turns the
// symbol indices into I and Q symbol values.
template <class R, class Map>
uint32_t synthesize_linear_source(host_interface& host, R& p, const filter_parameter_list& list, double symbol_fraction,
                                  Map&& map_symbols) {
    std::optional<iq_symbol_source> source = obtain_symbols(host, p, p);
    if (!source) return 0;
    std::vector<double> taps;
    const auto tap_count = static_cast<int32_t>(p.nTaps);
    if (auto failed = design_linear_taps(taps, static_cast<int>(p.filtChoice), list, source->timing, tap_count))
        return reject_design(host, *failed);
    const iq::iq_symbols symbols = map_symbols(std::span<const uint32_t>(source->indices));
    const auto method = p.upChoice == 0 ? iq::upsampling_method::hold : iq::upsampling_method::zero_stuffing;
    return hand_off(
        host, p,
        iq::assemble_linear_waveform(symbols, taps, source->timing, method, symbol_fraction, synthesis_threads(host)));
}

}  // namespace korvi
