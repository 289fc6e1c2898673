#include <iterator>

#include "iq/assembly/cpm_assembly.hpp"
#include "iq/bits/symbol_count.hpp"
#include "iq/symbols/cpm_mapping.hpp"
#include "korvi/device_batch.hpp"
#include "models/iq_sources/filter_choice.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "models/iq_sources/iq_source_setup.hpp"
#include "models/iq_sources/iq_validation.hpp"

namespace korvi {

namespace {

// The frequency pulses of CPM. The spectra designs are scaled by normalize_peak_length whatever the
// bit source: their designed taps sum to 1, far from the pulse area a modulation index needs.
constexpr filter_choice cpm_filter_choices[] = {
    {iq::pulse_shape::raised_cosine, shape_parameter::roll_off, &design_peak_length_normalized},
    {iq::pulse_shape::root_raised_cosine, shape_parameter::roll_off, &design_peak_length_normalized},
    {iq::pulse_shape::cosine, shape_parameter::no_parameter, &design_unnormalized},
    {iq::pulse_shape::rectangular, shape_parameter::no_parameter, &design_unnormalized},
    {iq::pulse_shape::gaussian, shape_parameter::bandwidth_time, &design_unnormalized},
};

}  // namespace

uint32_t cpm_iq_source::setup_instance(host_interface& host, instance_parameters<cpm_iq_source>& p) {
    iq_validation check(host.messages());
    check.check_alphabet(p.M);
    check.check_bit_rate(p.Fb);
    check.check_upsampling(p.upChoice, p.upfactor);
    check.check_filter_choice(p.filtChoice, std::size(cpm_filter_choices));
    check.check_taps(p.nTaps);
    check.check_frequency_deviation(p.freq_deviation);
    const filter_choice& choice = choice_of(cpm_filter_choices, p.filtChoice);
    const filter_parameter_list list = check_shape_parameter(check, choice, p);
    if (check.rejected()) return 0;

    std::optional<iq_symbol_source> source = obtain_symbols(host, p, p, true);
    if (!source) return 0;
    std::vector<double> taps;
    const auto tap_count = static_cast<int32_t>(p.nTaps);
    if (auto failed = choice.design(taps, choice.shape, list, source->timing, tap_count))
        return reject_design(host, *failed);
    const iq::cpm_amplitudes amplitudes = source->draw ? iq::cpm_amplitudes(*source->draw, source->symbol_count, p.M)
                                                       : iq::cpm_amplitudes(source->indices, p.M);
    // h = 2 × deviation × T with T = k / Fb for every bit source: the deviation is the frequency
    // offset of amplitude 1 under a unit-area pulse.
    const double bits_per_symbol = iq::bits_per_symbol(p.M);
    const double h = 2 * p.freq_deviation * bits_per_symbol / p.Fb;
    const auto method = p.upChoice == 0 ? iq::upsampling_method::hold : iq::upsampling_method::zero_stuffing;
    const iq::iq_waveform waveform =
        iq::assemble_cpm_waveform(amplitudes, taps, source->timing, method, h, synthesis_threads(host));
    return hand_off(host, p, waveform);
}

template class device_batch<cpm_iq_source>;

device_batch_base* cpm_iq_source::new_batch() { return new device_batch<cpm_iq_source>(); }

}  // namespace korvi
