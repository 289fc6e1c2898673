#pragma once
// svpwm: a three-phase space-vector PWM gate-drive generator. Six ideal gate sources, each between
// a gate terminal pair, set to 0 or vout_mag (times the continuation factor) by the control law.
#include <cstdint>

#include "korvi/device_batch_base.hpp"
#include "korvi/evaluation.hpp"
#include "korvi/host_interface.hpp"
#include "korvi/model_types.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"
#include "korvi/topology.hpp"

namespace korvi {

struct svpwm {
    static constexpr const char* name = "svpwm";

    // The terminals in the host's numbering: differential phase references a, b, c, the bus, the six
    // gate pairs and the carrier.
    enum node : uint32_t {
        vap,
        vam,
        vbp,
        vbm,
        vcp,
        vcm,
        vdcp,
        vdcm,
        t1,
        t1n,
        t2,
        t2n,
        t3,
        t3n,
        t4,
        t4n,
        t5,
        t5n,
        t6,
        t6n,
        vtrp,
        vtrm,
        node_count
    };
    // The outputs in the host's numbering, under the names the host sees.
    enum output : uint32_t {
        T1_OUT,      // always 0
        time_out,    // the source "time"
        delay_out,   // always 0
        t1_internq,  // switching thresholds of the odd switches
        t3_internq,
        t5_internq,
        alpha_out,
        beta_out,
        sector_out,
        t_a_out,
        t_b_out,
        t_0_out,
        mag_out,
        angle_out,
        tz_out,      // the PWM period
        t2_internq,  // switching thresholds of the even switches
        t4_internq,
        t6_internq,
        output_count
    };
    static constexpr uint32_t num_gates = 6;
    // Gate k (0 to 5) drives from its terminal t<k+1> to the next one, t<k+1>n.
    static constexpr uint32_t gate_terminal(uint32_t k) { return t1 + 2 * k; }
    // The nodes every gate row reads: the references and the bus, before the first gate pair.
    static constexpr uint32_t num_sensed_nodes = t1;

    static constexpr uint32_t num_nodes = node_count;
    static constexpr uint32_t num_unknowns = num_gates;  // the gate-source currents b1..b6
    static constexpr uint32_t num_sources = 2;           // lambda, time
    static constexpr uint32_t num_outputs = output_count;
    // Per member: the internal unknowns, the sources lambda and time, then the nodes.
    static constexpr uint32_t index_record_length = num_unknowns + num_sources + num_nodes;
    static constexpr uint32_t lambda_index = num_unknowns;
    static constexpr uint32_t time_index = num_unknowns + 1;
    static constexpr uint32_t first_node_index = num_unknowns + num_sources;
    // A row of stamp 3: the sensed nodes, the row's gate pair and the carrier pair.
    static constexpr uint32_t entries_per_row_of_node_derivatives = num_sensed_nodes + 2 + 2;

    static device_batch_base* new_batch();
    static const korvi::topology_table& topology_table();
    static const evaluation_table& evaluation();
    static uint32_t setup_model(host_interface& host, model_parameters<svpwm>& parameters);
    static uint32_t setup_instance(host_interface& host, instance_parameters<svpwm>& parameters);
};

}  // namespace korvi
