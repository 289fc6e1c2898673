#pragma once
// The three I/Q source model types: each validates its parameters, synthesises its waveform at
// instance commit and hands it to the host's "vsiq_source".
#include <cstdint>

#include "models/iq_sources/iq_source_model.hpp"

namespace korvi {

struct psk_iq_source {
    static constexpr const char* name = "psk_iq_source";
    static const korvi::topology_table& topology_table() { return iq_topology_table<psk_iq_source>(); }
    static const evaluation_table& evaluation() { return iq_evaluation(); }
    static uint32_t setup_model(host_interface& host, model_parameters<psk_iq_source>& card) {
        return accept_model_card(host, card);
    }
    static uint32_t setup_instance(host_interface& host, instance_parameters<psk_iq_source>& parameters);
};

struct qam_iq_source {
    static constexpr const char* name = "qam_iq_source";
    static const korvi::topology_table& topology_table() { return iq_topology_table<qam_iq_source>(); }
    static const evaluation_table& evaluation() { return iq_evaluation(); }
    static uint32_t setup_model(host_interface& host, model_parameters<qam_iq_source>& card) {
        return accept_model_card(host, card);
    }
    static uint32_t setup_instance(host_interface& host, instance_parameters<qam_iq_source>& parameters);
};

struct cpm_iq_source {
    static constexpr const char* name = "cpm_iq_source";
    static const korvi::topology_table& topology_table() { return iq_topology_table<cpm_iq_source>(); }
    static const evaluation_table& evaluation() { return iq_evaluation(); }
    static uint32_t setup_model(host_interface& host, model_parameters<cpm_iq_source>& card) {
        return accept_model_card(host, card);
    }
    static uint32_t setup_instance(host_interface& host, instance_parameters<cpm_iq_source>& parameters);
};

}  // namespace korvi
