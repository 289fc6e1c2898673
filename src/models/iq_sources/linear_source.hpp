#pragma once
// What the PSK and QAM sources share: their filter choices and the road from symbols to the
// handed-off waveform.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "iq/assembly/linear_assembly.hpp"
#include "iq/assembly/waveform_timing.hpp"
#include "iq/pulses/pulse_shape.hpp"
#include "iq/symbols/linear_symbols.hpp"
#include "korvi/host_interface.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"
#include "models/iq_sources/filter_choice.hpp"
#include "models/iq_sources/iq_source_setup.hpp"
#include "models/iq_sources/iq_validation.hpp"

namespace korvi {

// The pulses of PSK and QAM: the spectra designs unnormalised, the cosine and Gaussian pulses
// normalised to an absolute sum of 1.
inline constexpr filter_choice linear_filter_choices[] = {
    {iq::pulse_shape::raised_cosine, shape_parameter::roll_off, &design_unnormalized},
    {iq::pulse_shape::root_raised_cosine, shape_parameter::roll_off, &design_unnormalized},
    {iq::pulse_shape::cosine, shape_parameter::no_parameter, &design_abs_sum_normalized},
    {iq::pulse_shape::gaussian, shape_parameter::bandwidth_time, &design_abs_sum_normalized},
};

// Symbols, taps, assembly and hand-off of a validated PSK or QAM instance. points_for(symbol count)
// gives the constellation, whose map(indices, i, q) turns symbol indices into I and Q points, a block
// at a time.
template <class R, class Points>
uint32_t synthesize_linear_source(host_interface& host, R& p, const filter_choice& choice,
                                  const filter_parameter_list& list, double symbol_fraction, Points&& points_for) {
    std::optional<iq_symbol_source> source = obtain_symbols(host, p, p, true);
    if (!source) return 0;
    std::vector<double> taps;
    const auto tap_count = static_cast<int32_t>(p.nTaps);
    if (auto failed = choice.design(taps, choice.shape, list, source->timing, tap_count))
        return reject_design(host, *failed);
    const auto points = points_for(source->symbol_count);
    const iq::linear_symbols::point_mapping map_points = [&points](std::span<const uint32_t> indices,
                                                                   std::span<double> i,
                                                                   std::span<double> q) { points.map(indices, i, q); };
    const iq::linear_symbols symbols = source->draw
                                           ? iq::linear_symbols(*source->draw, source->symbol_count, map_points)
                                           : iq::linear_symbols(source->indices, map_points);
    const auto method = p.upChoice == 0 ? iq::upsampling_method::hold : iq::upsampling_method::zero_stuffing;
    return hand_off(
        host, p,
        iq::assemble_linear_waveform(symbols, taps, source->timing, method, symbol_fraction, synthesis_threads(host)));
}

}  // namespace korvi
