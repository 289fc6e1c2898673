#pragma once
// The three I/Q source model types: each validates its parameters, synthesises its waveform at
// instance commit and hands it to the host's "vsiq_source".
#include <cstdint>

#include "models/iq_sources/iq_source_model.hpp"

namespace korvi {

// What the framework asks of every I/Q source besides its name and its instance set-up.
template <class M>
struct iq_source_traits {
    static const korvi::topology_table& topology_table() { return iq_topology_table<M>(); }
    static const evaluation_table& evaluation() { return iq_evaluation(); }
    // Model cards take no parameters: there is nothing to check.
    static uint32_t setup_model(host_interface&, model_parameters<M>&) { return 1; }
};

struct psk_iq_source : iq_source_traits<psk_iq_source> {
    static constexpr const char* name = "psk_iq_source";
    static device_batch_base* new_batch();
    static uint32_t setup_instance(host_interface& host, instance_parameters<psk_iq_source>& parameters);
};

struct qam_iq_source : iq_source_traits<qam_iq_source> {
    static constexpr const char* name = "qam_iq_source";
    static device_batch_base* new_batch();
    static uint32_t setup_instance(host_interface& host, instance_parameters<qam_iq_source>& parameters);
};

struct cpm_iq_source : iq_source_traits<cpm_iq_source> {
    static constexpr const char* name = "cpm_iq_source";
    static device_batch_base* new_batch();
    static uint32_t setup_instance(host_interface& host, instance_parameters<cpm_iq_source>& parameters);
};

}  // namespace korvi
