#pragma once
// What each value of filtChoice designs: the pulse shape, the parameter that shapes it and the design
// that turns them into taps. Each source has its table: choice c is entry c - 1.
#include <cstdint>
#include <span>
#include <vector>

#include "iq/assembly/waveform_timing.hpp"
#include "iq/pulses/pulse_shape.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"
#include "models/iq_sources/iq_validation.hpp"

namespace korvi {

enum class shape_parameter { no_parameter, roll_off, bandwidth_time };

// Designs the taps of `shape`; the list holds the shape parameter first.
using tap_design = iq::design_error (*)(std::vector<double>& taps, iq::pulse_shape shape,
                                        const filter_parameter_list& list, const iq::waveform_timing& timing,
                                        int32_t tap_count);

struct filter_choice {
    iq::pulse_shape shape;
    shape_parameter parameter;
    tap_design design;
};

// The designs as they come: the spectra designs sum to 1, the cosine, Gaussian and rectangular
// pulses keep their own scale.
iq::design_error design_unnormalized(std::vector<double>& taps, iq::pulse_shape shape,
                                     const filter_parameter_list& list, const iq::waveform_timing& timing,
                                     int32_t tap_count);

// Scaled to an absolute sum of 1.
iq::design_error design_abs_sum_normalized(std::vector<double>& taps, iq::pulse_shape shape,
                                           const filter_parameter_list& list, const iq::waveform_timing& timing,
                                           int32_t tap_count);

// Scaled by the pulse's peak and length (normalize_peak_length), as a frequency pulse needs.
iq::design_error design_peak_length_normalized(std::vector<double>& taps, iq::pulse_shape shape,
                                               const filter_parameter_list& list, const iq::waveform_timing& timing,
                                               int32_t tap_count);

// The entry of a choice. A value the choice check refused (not a whole number from 1 to the table's
// size) falls on the last entry, whose shape parameter is then checked as well.
const filter_choice& choice_of(std::span<const filter_choice> table, double filtChoice);

// Checks the shape parameter the choice reads and builds the list: [rollOff or BT, normalizeScheme],
// empty when that check failed, or [normalizeScheme] for a choice that reads none.
filter_parameter_list check_shape_parameter(iq_validation& check, const filter_choice& choice,
                                            const iq_shaping_parameters& p);

}  // namespace korvi
