#include "boundary/model_registry.hpp"
#include "iq/linear_assembly.hpp"
#include "iq/qam_mapping.hpp"
#include "iq/symbol_count.hpp"
#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "models/iq_sources/iq_source_setup.hpp"
#include "models/iq_sources/linear_taps.hpp"

namespace korvi {

uint32_t qam_iq_source::setup_instance(host_interface& host, instance_parameters<qam_iq_source>& p) {
    iq_validation check(host.messages());
    if (check.check_alphabet(p.M)) check.check_even_bits_per_symbol(p.M);
    check.check_bit_rate(p.Fb);
    check.check_level_spacing(p.d);
    check.check_upsampling(p.upChoice, p.upfactor);
    check.check_filter_choice(p.filtChoice, 4);
    check.check_taps(p.nTaps);
    const bool spectrum = p.filtChoice == 1 || p.filtChoice == 2;
    const bool roll_off_passed = !spectrum || check.check_roll_off(p.rollOff);
    const bool bt_passed = spectrum || p.filtChoice == 3 || check.check_bandwidth_time(p.BT);
    const filter_parameter_list list =
        linear_filter_parameters(p.filtChoice, p.rollOff, p.BT, p.normalizeScheme, roll_off_passed, bt_passed, false);
    if (check.rejected()) return 0;

    std::optional<iq_symbol_source> source = obtain_symbols(host, p, p.upfactor);
    if (!source) return 0;
    std::vector<double> taps;
    const auto tap_count = static_cast<int32_t>(p.nTaps);
    if (auto failed = design_linear_taps(taps, static_cast<int>(p.filtChoice), list, source->timing, tap_count))
        return reject_design(host, *failed);
    const auto bits_per_symbol = static_cast<int32_t>(iq::bits_per_symbol(p.M));
    const iq::iq_symbols symbols = iq::map_qam_symbols(source->indices, p.M, bits_per_symbol, p.d);
    const auto method = p.upChoice == 0 ? iq::upsampling_method::hold : iq::upsampling_method::zero_stuffing;
    const iq::iq_waveform waveform = iq::assemble_linear_waveform(symbols, taps, source->timing, method, 0.0);
    return hand_off(host, p, waveform);
}

template class device_batch<qam_iq_source>;

namespace {
const bool registered = register_model(qam_iq_source::name, &make_device_batch<qam_iq_source>);
}

}  // namespace korvi
