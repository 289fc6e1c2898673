/*
 * Copies what the library's hooks report about one opaque topology into plain arrays and vectors,
 * and throws library_error when the answers contradict each other. read_topology takes the counts
 * first, then the names, terminal pairs and stamps, because the later steps are sized and checked
 * by the earlier ones. Once filled, the copy answers column_item and record_position on its own,
 * without calling the library again.
 */
#include "model_topology.hpp"

namespace korvi_host {
namespace {

// A null begin counts as length zero, so it passes only where nothing is expected.
std::vector<uint32_t> read_range(const uint32_t* begin, const uint32_t* end, std::size_t expected,
                                 const std::string& what) {
    std::size_t length = begin ? static_cast<std::size_t>(end - begin) : 0;
    if (length != expected)
        throw library_error(what + " holds " + std::to_string(length) + " values, " + std::to_string(expected) +
                            " expected");
    return begin ? std::vector<uint32_t>(begin, end) : std::vector<uint32_t>{};
}

std::vector<std::string> read_names(korvi_topology_name_fn name, void* topology, uint32_t count) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        // A null name becomes an empty string instead of being skipped, which keeps position i in
        // the list equal to index i in the library.
        const char* text = name(topology, i);
        names.emplace_back(text ? text : "");
    }
    return names;
}

stamp_layout read_stamp(const korvi_library& library, void* stamp, uint32_t k, const model_topology& t) {
    const stamp_hooks& h = library.stamp;
    std::string what = "stamp " + std::to_string(k);
    if (!stamp) throw library_error("the topology gave no " + what);
    stamp_layout layout;
    layout.rows = h.num_rows(stamp);
    layout.entries = h.num_entries(stamp);
    layout.width = h.num_columns(stamp);
    layout.groups = read_range(h.groups_begin(stamp), h.groups_end(stamp), h.num_groups(stamp), what + " groups");
    // One start more than there are rows: two rows of 3 and 1 entries give 0, 3, 4, and the last
    // value must equal the entry count.
    layout.row_starts =
        read_range(h.row_starts_begin(stamp), h.row_starts_end(stamp), layout.rows + 1, what + " row starts");
    layout.columns = read_range(h.columns_begin(stamp), h.columns_end(stamp), layout.entries, what + " columns");
    if (layout.row_starts.back() != layout.entries)
        throw library_error(what + ": last row start is not the entry count");
    // Rows are the equations of the internal unknowns.
    if (layout.entries > 0 && layout.rows > t.num_unknowns)
        throw library_error(what + " has more rows than the model has internal unknowns");
    // column_item indexes the header with these values unchecked, so they are bounded here.
    for (uint32_t group : layout.groups) {
        if (group >= t.header.size()) throw library_error(what + " names an unknown item kind");
    }
    for (uint32_t column : layout.columns) {
        if (column >= layout.width) throw library_error(what + " has a column beyond its width");
    }
    return layout;
}

}  // namespace

// Walks the groups and takes off each one's size until the column falls inside one. With groups of
// 3 and 2 items, column 4 becomes 4 - 3 = 1, index 1 of the second group. The caller keeps `stamp`
// below stamp_count.
std::pair<uint32_t, uint32_t> model_topology::column_item(uint32_t stamp, uint32_t column) const {
    for (uint32_t group : stamps[stamp].groups) {
        if (column < header[group]) return {group, column};
        column -= header[group];
    }
    throw library_error("stamp " + std::to_string(stamp) + " has a column outside its groups");
}

// With 2 unknowns and 1 source, node 3 sits at 2 + 1 + 3 = 6. The index is not compared with the
// count of its kind.
std::optional<uint32_t> model_topology::record_position(uint32_t kind, uint32_t index) const {
    switch (kind) {
        case KORVI_ITEM_UNKNOWNS: return index;
        case KORVI_ITEM_SOURCES: return num_unknowns + index;
        case KORVI_ITEM_NODES: return num_unknowns + num_sources + index;
        default: return std::nullopt;
    }
}

model_topology read_topology(const korvi_library& library, void* topology) {
    if (!topology) throw library_error("the batch gave no topology");
    const topology_hooks& h = library.topology;
    model_topology t;
    for (uint32_t kind = 0; kind < t.header.size(); ++kind) t.header[kind] = h.header_count(topology, kind);
    t.num_unknowns = h.num_unknowns(topology);
    t.num_sources = h.num_sources(topology);
    t.num_nodes = h.num_nodes(topology);
    t.num_outputs = h.num_outputs(topology);
    // Names and records are sized by the counts, stamp columns by the header, so the two must
    // agree.
    if (t.num_unknowns != t.header[KORVI_ITEM_UNKNOWNS] || t.num_sources != t.header[KORVI_ITEM_SOURCES] ||
        t.num_nodes != t.header[KORVI_ITEM_NODES])
        throw library_error("the topology's counts disagree with its header");
    t.node_names = read_names(h.node_name, topology, t.num_nodes);
    t.unknown_names = read_names(h.unknown_name, topology, t.num_unknowns);
    t.source_names = read_names(h.source_name, topology, t.num_sources);
    t.output_names = read_names(h.output_name, topology, t.num_outputs);
    t.parameter_names = read_names(h.parameter_name, topology, h.num_parameters(topology));
    for (uint32_t k = 0; k < t.num_unknowns; ++k) {
        const uint32_t* pair = h.unknown_terminals(topology, k);
        if (pair && (pair[0] >= t.num_nodes || pair[1] >= t.num_nodes))
            throw library_error("unknown " + t.unknown_names[k] + " flows between nodes the model does not have");
        t.unknown_terminals.push_back(pair ? std::optional(std::pair(pair[0], pair[1])) : std::nullopt);
    }
    // Stamps come last: read_stamp checks them against the header and unknown count already stored
    // in t.
    for (uint32_t k = 0; k < stamp_count; ++k) t.stamps[k] = read_stamp(library, h.stamp_at(topology, k), k, t);
    return t;
}

}  // namespace korvi_host
