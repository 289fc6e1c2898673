#pragma once
// Gives a finished waveform to the host's own source model "vsiq_source": create the host instance,
// set its sample tables and the pass-through parameters, bind its two terminals, commit it.
#include <span>

#include "iq/assembly/iq_waveform.hpp"
#include "korvi_models.h"

namespace korvi::iq {

// The host callbacks the hand-off uses; a null callback is skipped.
struct host_source_callbacks {
    void* context = nullptr;  // passed to create and commit
    void* parent = nullptr;   // passed to create
    korvi_cb_create_instance create = nullptr;
    korvi_cb_set_real set_real = nullptr;
    korvi_cb_set_text set_text = nullptr;
    korvi_cb_set_real_vector set_real_vector = nullptr;
    korvi_cb_bind_terminal bind_terminal = nullptr;
    korvi_cb_commit_instance commit = nullptr;
    // Without an instance the setters report straight to the host, bypassing the message path.
    korvi_cb_register_category register_category = nullptr;
    korvi_cb_message_sink message_sink = nullptr;
};

// The instance parameters the host source receives unchanged, the not-given marker included.
struct source_pass_through {
    double fc;
    double td;
    double V0;
    double V;
    double ALPHA;
    double THETA;
    double noisefile;
    std::span<const double> noisevec;
    const char* fundname;
    double tone;
};

inline constexpr const char* host_source_model = "vsiq_source";
inline constexpr const char* host_source_instance = "iq_signaling";

void hand_off_waveform(const host_source_callbacks& host, const source_pass_through& parameters,
                       const iq_waveform& waveform);

}  // namespace korvi::iq
