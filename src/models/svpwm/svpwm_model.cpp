#include "models/svpwm/svpwm_model.hpp"

#include "korvi/device_batch.hpp"
#include "models/svpwm/svpwm_validation.hpp"

namespace korvi {

uint32_t svpwm::setup_model(host_interface&, model_parameters<svpwm>&) { return 1; }

// Refuses unsafe parameters, then ties the two sources, in their order (lambda, time), to the host
// sources that feed them.
uint32_t svpwm::setup_instance(host_interface& host, instance_parameters<svpwm>& parameters) {
    if (!svpwm_parameters_valid(host.messages(), parameters)) return 0;
    if (auto bind = host.callback<korvi_cb_bind_source>(KORVI_CB_BIND_SOURCE)) {
        bind(host.parent_handle(), "korvi_continuation_source", nullptr);
        bind(host.parent_handle(), "korvi_time_source", nullptr);
    }
    return 1;
}

template class device_batch<svpwm>;

device_batch_base* svpwm::new_batch() { return new device_batch<svpwm>(); }

}  // namespace korvi
