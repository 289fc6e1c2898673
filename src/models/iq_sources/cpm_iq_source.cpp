#include "boundary/model_registry.hpp"
#include "iq/cosine_pulse.hpp"
#include "iq/cpm_assembly.hpp"
#include "iq/cpm_mapping.hpp"
#include "iq/gaussian_pulse.hpp"
#include "iq/raised_cosine.hpp"
#include "iq/rectangular_pulse.hpp"
#include "iq/symbol_count.hpp"
#include "iq/tap_normalization.hpp"
#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "models/iq_sources/iq_source_setup.hpp"
#include "models/iq_sources/iq_validation.hpp"

namespace korvi {

namespace {

// The frequency pulses of CPM. The spectra designs are scaled by normalize_peak_length whatever the
// bit source: their designed taps sum to 1, far from the pulse area a modulation index needs.
iq::design_error design_frequency_pulse(std::vector<double>& taps, int filter_choice, const filter_parameter_list& list,
                                        const iq::waveform_timing& timing, int32_t tap_count) {
    const double rs = timing.symbol_rate;
    const double fs = timing.sample_rate;
    switch (filter_choice) {
        case 1:
        case 2: {
            const auto design = filter_choice == 1 ? &iq::design_raised_cosine : &iq::design_root_raised_cosine;
            if (auto failed = design(taps, rs, fs, tap_count, list.at(0))) return failed;
            const auto shape =
                filter_choice == 1 ? iq::pulse_shape::raised_cosine : iq::pulse_shape::root_raised_cosine;
            return iq::normalize_peak_length(taps, timing.upfactor, 1.0 / rs, shape);
        }
        case 3: return iq::design_cosine_pulse(taps, rs, fs, tap_count);
        case 4:
            if (auto failed = iq::check_tap_limit(iq::pulse_shape::rectangular, tap_count)) return failed;
            return iq::design_rectangular_pulse(taps, rs, timing.upsampling_period, tap_count);
        default: return iq::design_gaussian_pulse(taps, rs, fs, list.at(0), tap_count);
    }
}

}  // namespace

uint32_t cpm_iq_source::setup_instance(host_interface& host, instance_parameters<cpm_iq_source>& p) {
    iq_validation check(host.messages());
    check.check_alphabet(p.M);
    check.check_bit_rate(p.Fb);
    check.check_upsampling(p.upChoice, p.upfactor);
    check.check_filter_choice(p.filtChoice, 5);
    check.check_taps(p.nTaps);
    check.check_frequency_deviation(p.freq_deviation);
    filter_parameter_list list;
    if (p.filtChoice == 1 || p.filtChoice == 2) {
        if (check.check_roll_off(p.rollOff)) list = {p.rollOff, p.normalizeScheme};
    } else if (p.filtChoice == 3 || p.filtChoice == 4) {
        list = {p.normalizeScheme};
    } else {
        check.check_bandwidth_time(p.BT);
        list = {p.BT, p.normalizeScheme};
    }
    if (check.rejected()) return 0;

    std::optional<iq_symbol_source> source = obtain_symbols(host, p, p);
    if (!source) return 0;
    std::vector<double> taps;
    const auto tap_count = static_cast<int32_t>(p.nTaps);
    if (auto failed = design_frequency_pulse(taps, static_cast<int>(p.filtChoice), list, source->timing, tap_count))
        return reject_design(host, *failed);
    const std::vector<double> amplitudes = iq::map_cpm_symbols(source->indices, p.M);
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

namespace {
const bool registered = register_model(cpm_iq_source::name, &make_device_batch<cpm_iq_source>);
}

}  // namespace korvi
