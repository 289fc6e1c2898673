#include "boundary/model_registry.hpp"
#include "iq/linear_assembly.hpp"
#include "iq/psk_mapping.hpp"
#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "models/iq_sources/iq_source_setup.hpp"
#include "models/iq_sources/linear_taps.hpp"

namespace korvi {

uint32_t psk_iq_source::setup_instance(host_interface& host, instance_parameters<psk_iq_source>& p) {
    iq_validation check(host.messages());
    check.check_alphabet(p.M);
    check.check_bit_rate(p.Fb);
    check.check_upsampling(p.upChoice, p.upfactor);
    check.check_symbol_fraction(p.symFrac);
    check.check_filter_choice(p.filtChoice, 4);
    check.check_taps(p.nTaps);
    const bool spectrum = p.filtChoice == 1 || p.filtChoice == 2;
    const bool roll_off_passed = !spectrum || check.check_roll_off(p.rollOff);
    const bool bt_passed = spectrum || p.filtChoice == 3 || check.check_bandwidth_time(p.BT);
    const filter_parameter_list list =
        linear_filter_parameters(p.filtChoice, p.rollOff, p.BT, p.normalizeScheme, roll_off_passed, bt_passed, true);
    if (check.rejected()) return 0;

    std::optional<iq_symbol_source> source = obtain_symbols(host, p, p.upfactor);
    if (!source) return 0;
    std::vector<double> taps;
    const auto tap_count = static_cast<int32_t>(p.nTaps);
    if (auto failed = design_linear_taps(taps, static_cast<int>(p.filtChoice), list, source->timing, tap_count))
        return reject_design(host, *failed);
    const iq::iq_symbols symbols = iq::map_psk_symbols(source->indices, p.M, p.offset_phase);
    const auto method = p.upChoice == 0 ? iq::upsampling_method::hold : iq::upsampling_method::zero_stuffing;
    const iq::iq_waveform waveform = iq::assemble_linear_waveform(symbols, taps, source->timing, method, p.symFrac);
    return hand_off(host, p, waveform);
}

template class device_batch<psk_iq_source>;

namespace {
const bool registered = register_model(psk_iq_source::name, &make_device_batch<psk_iq_source>);
}

}  // namespace korvi
