#pragma once
// What the three I/Q sources share towards the framework: two terminals and nothing else, no
// evaluation kind.
#include <array>
#include <cstdint>

#include "korvi/device_batch_base.hpp"
#include "korvi/evaluation.hpp"
#include "korvi/host_interface.hpp"
#include "korvi/model_types.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"
#include "korvi/topology.hpp"

namespace korvi {

inline constexpr const char* iq_node_names[] = {"n1", "n2"};
inline constexpr uint32_t iq_single_row_start[] = {0};
inline constexpr uint32_t iq_node_group[] = {KORVI_ITEM_NODES};
inline constexpr uint32_t iq_unknown_source_groups[] = {KORVI_ITEM_UNKNOWNS, KORVI_ITEM_SOURCES};
inline constexpr uint32_t iq_jn_group[] = {KORVI_ITEM_KIND3};

// No rows and no entries in any stamp; the widths follow from the column groups over empty kinds.
inline constexpr stamp_table iq_stamp(uint32_t columns, uint32_t num_groups, const uint32_t* groups) {
    return stamp_table{
        .num_columns = columns, .num_groups = num_groups, .groups = groups, .row_starts = iq_single_row_start};
}

template <class M>
const topology_table& iq_topology_table() {
    static constexpr auto& names = parameter_table<instance_parameters<M>>::names;
    static constexpr topology_table table{
        .counts = {.nodes = 2, .parameters = static_cast<uint32_t>(names.size())},
        .node_names = iq_node_names,
        .parameter_names = names.data(),
        .find_unknown_miss = 1,  // hosts ask find_unknown of an I/Q source and get 1 for every name
        .stamps = {iq_stamp(1, 0, nullptr), iq_stamp(1, 0, nullptr), iq_stamp(0, 2, iq_unknown_source_groups),
                   iq_stamp(2, 1, iq_node_group), iq_stamp(0, 2, iq_unknown_source_groups),
                   iq_stamp(2, 1, iq_node_group), iq_stamp(0, 1, iq_jn_group), iq_stamp(0, 1, iq_jn_group)},
    };
    return table;
}

// Their electrical behaviour is the host instance's: no routine computes anything.
const evaluation_table& iq_evaluation();

}  // namespace korvi
