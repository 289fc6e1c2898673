#pragma once
// The four model types of the library and the parameter records every model type has.
namespace korvi {

struct cpm_iq_source;
struct psk_iq_source;
struct qam_iq_source;
struct svpwm;

// Model cards take no parameters in any model of this library.
template <class M>
struct model_parameters {};

template <class M>
struct instance_parameters;

}  // namespace korvi
