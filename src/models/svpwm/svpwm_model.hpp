#pragma once
// svpwm: a three-phase space-vector PWM gate-drive generator. Six ideal gate sources, each between
// a gate terminal pair, set to 0 or vout_mag (times the continuation factor) by the control law.
#include <cstdint>

#include "boundary/host_interface.hpp"
#include "korvi/evaluation.hpp"
#include "korvi/model_types.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"
#include "korvi/topology.hpp"

namespace korvi {

struct svpwm {
    static constexpr const char* name = "svpwm";
    static constexpr uint32_t num_nodes = 22;
    static constexpr uint32_t num_unknowns = 6;
    static constexpr uint32_t num_sources = 2;
    static constexpr uint32_t num_outputs = 18;
    // Per member: 6 internal unknowns, the sources lambda and time, then the 22 nodes.
    static constexpr uint32_t index_record_length = num_unknowns + num_sources + num_nodes;
    static constexpr uint32_t lambda_index = 6;
    static constexpr uint32_t time_index = 7;
    static constexpr uint32_t first_node_index = 8;
    static constexpr uint32_t entries_per_row_of_node_derivatives = 12;

    static const korvi::topology_table& topology_table();
    static const evaluation_table& evaluation();
    static uint32_t setup_model(host_interface& host, model_parameters<svpwm>& parameters);
    static uint32_t setup_instance(host_interface& host, instance_parameters<svpwm>& parameters);
};

}  // namespace korvi
