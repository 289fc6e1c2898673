/*
 * Checks the parameters of a PSK instance, then passes them to the shared linear synthesis with a
 * callback that makes the constellation.
 */
#include <iterator>

#include "iq/symbols/psk_mapping.hpp"
#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "models/iq_sources/linear_source.hpp"

namespace korvi {

uint32_t psk_iq_source::setup_instance(host_interface& host, instance_parameters<psk_iq_source>& p) {
    iq_validation check(host.messages());
    check.check_alphabet(p.M);
    check.check_bit_rate(p.Fb);
    check.check_upsampling(p.upChoice, p.upfactor);
    check.check_symbol_fraction(p.symFrac);
    check.check_filter_choice(p.filtChoice, std::size(linear_filter_choices));
    check.check_taps(p.nTaps);
    // Looked up before rejected() is read, so choice_of also receives values that have just failed
    // their check.
    const filter_choice& choice = choice_of(linear_filter_choices, p.filtChoice);
    const filter_parameter_list list = check_shape_parameter(check, choice, p);
    if (check.rejected()) return 0;
    // Capturing p by reference is enough: the callback runs within this call, once the symbols and
    // taps exist.
    return synthesize_linear_source(host, p, choice, list, p.symFrac, [&p](std::size_t symbol_count) {
        return iq::psk_points(p.M, p.offset_phase, symbol_count);
    });
}

template class device_batch<psk_iq_source>;

device_batch_base* psk_iq_source::new_batch() { return new device_batch<psk_iq_source>(); }

}  // namespace korvi
