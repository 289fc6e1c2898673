/*
 * Checks the parameters of a QAM instance, then passes them to the shared linear synthesis with a
 * callback that makes the constellation from M, the bits per symbol and d.
 */
#include <iterator>

#include "iq/bits/symbol_count.hpp"
#include "iq/symbols/qam_mapping.hpp"
#include "korvi/device_batch.hpp"
#include "models/iq_sources/iq_source_models.hpp"
#include "models/iq_sources/linear_source.hpp"

namespace korvi {

uint32_t qam_iq_source::setup_instance(host_interface& host, instance_parameters<qam_iq_source>& p) {
    iq_validation check(host.messages());
    if (check.check_alphabet(p.M)) check.check_even_bits_per_symbol(p.M);
    check.check_bit_rate(p.Fb);
    check.check_level_spacing(p.d);
    check.check_upsampling(p.upChoice, p.upfactor);
    check.check_filter_choice(p.filtChoice, std::size(linear_filter_choices));
    check.check_taps(p.nTaps);
    const filter_choice& choice = choice_of(linear_filter_choices, p.filtChoice);
    const filter_parameter_list list = check_shape_parameter(check, choice, p);
    if (check.rejected()) return 0;
    // Computed only after the rejection test, when M is a power of 2 with an even bit count: M =
    // 16 gives 4 bits, two for each half.
    const auto bits_per_symbol = static_cast<int32_t>(iq::bits_per_symbol(p.M));
    // QAM fixes the symbol fraction at 0, and its points do not depend on the symbol count.
    return synthesize_linear_source(host, p, choice, list, 0.0,
                                    [&](std::size_t) { return iq::qam_points(p.M, bits_per_symbol, p.d); });
}

template class device_batch<qam_iq_source>;

device_batch_base* qam_iq_source::new_batch() { return new device_batch<qam_iq_source>(); }

}  // namespace korvi
