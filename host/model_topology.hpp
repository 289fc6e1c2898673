// What one instance of a library model looks like, read through the topology and stamp hooks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvi_library.hpp"

namespace korvi_host {

constexpr uint32_t stamp_count = KORVI_STAMP_COUNT;

struct stamp_layout {
    uint32_t rows = 0;
    uint32_t entries = 0;
    uint32_t width = 0;
    std::vector<uint32_t> groups;
    std::vector<uint32_t> row_starts;
    std::vector<uint32_t> columns;
};

struct model_topology {
    std::array<uint32_t, KORVI_ITEM_KIND_COUNT> header{};  // item count per kind
    uint32_t num_unknowns = 0, num_sources = 0, num_nodes = 0, num_outputs = 0;
    std::vector<std::string> node_names, unknown_names, source_names, output_names, parameter_names;
    // The node pair a branch-current unknown flows between, when it is one.
    std::vector<std::optional<std::pair<uint32_t, uint32_t>>> unknown_terminals;
    std::array<stamp_layout, stamp_count> stamps;

    // Length of one member index record: unknowns, then sources, then nodes.
    uint32_t record_length() const { return num_unknowns + num_sources + num_nodes; }
    // Item kind and index of column `column` of stamp `stamp`.
    std::pair<uint32_t, uint32_t> column_item(uint32_t stamp, uint32_t column) const;
    // Position of an item inside a member index record; empty for kinds a record does not hold.
    std::optional<uint32_t> record_position(uint32_t kind, uint32_t index) const;
};

// Reads every count, name and stamp; throws library_error when the answers contradict each other.
model_topology read_topology(const korvi_library& library, void* topology);

}  // namespace korvi_host
