// The electrical footprint of svpwm: terminals, gate-source currents, sources, outputs, stamps.
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "models/svpwm/svpwm_model.hpp"

namespace korvi {

namespace {

using node = svpwm::node;
// One row per gate. This count sizes the stamps' row arrays and bounds the loops that fill them,
// while the name lists below are written out with six entries each and have to be kept in step by
// hand.
constexpr uint32_t rows = svpwm::num_gates;

// In the order of svpwm::node.
constexpr std::array<const char*, svpwm::node_count> node_names{
    "vap", "vam", "vbp", "vbm", "vcp", "vcm", "vdcp", "vdcm", "t1",  "t1n",  "t2",
    "t2n", "t3",  "t3n", "t4",  "t4n", "t5",  "t5n",  "t6",   "t6n", "vtrp", "vtrm"};
// A name left out would move the later ones down and leave the last slot null, so checking the
// last slot alone catches a short list; a surplus name already fails the initializer. Two names
// swapped in the middle pass unnoticed.
static_assert(std::string_view(node_names[node::vtrm]) == "vtrm", "one name per node, in node order");

constexpr const char* unknown_names[] = {"b1", "b2", "b3", "b4", "b5", "b6"};
constexpr const char* source_names[] = {"lambda", "time"};
constexpr const char* equation_names[] = {"f1", "f2", "f3", "f4", "f5", "f6"};
constexpr const char* second_equation_names[] = {"undefined", "undefined", "undefined",
                                                 "undefined", "undefined", "undefined"};
constexpr const char* tolerance_names[] = {"vntol", "vntol", "vntol", "vntol", "vntol", "vntol"};
// Filled by enumerator instead of by position, so the order of the assignments does not matter and
// a reordered enumeration needs no change here. An output without an assignment keeps the null
// from the empty initializer, which stops the build at the assertion below.
constexpr auto output_names = [] {
    using enum svpwm::output;
    std::array<const char*, svpwm::output_count> names{};
    names[T1_OUT] = "T1_OUT";
    names[time_out] = "time_out";
    names[delay_out] = "delay_out";
    names[t1_internq] = "t1_internq";
    names[t3_internq] = "t3_internq";
    names[t5_internq] = "t5_internq";
    names[alpha_out] = "alpha_out";
    names[beta_out] = "beta_out";
    names[sector_out] = "sector_out";
    names[t_a_out] = "t_a_out";
    names[t_b_out] = "t_b_out";
    names[t_0_out] = "t_0_out";
    names[mag_out] = "mag_out";
    names[angle_out] = "angle_out";
    names[tz_out] = "tz_out";
    names[t2_internq] = "t2_internq";
    names[t4_internq] = "t4_internq";
    names[t6_internq] = "t6_internq";
    return names;
}();
static_assert(std::find(output_names.begin(), output_names.end(), nullptr) == output_names.end(),
              "every output is named");
constexpr uint32_t unknown_codes[] = {4, 4, 4, 4, 4, 4};
constexpr uint32_t second_unknown_codes[] = {1, 1, 1, 1, 1, 1};

// Unknown k is the current of the gate source between the gate's two terminals.
constexpr auto unknown_terminals = [] {
    // A flat list of pairs: unknown k owns slots 2k and 2k + 1, so unknown 2 owns slots 4 and 5.
    // The second terminal is taken as the node right after the first, which holds only while the
    // node enumeration keeps each pair adjacent, as t1 and t1n are.
    std::array<uint32_t, 2 * rows> pairs{};
    for (uint32_t k = 0; k < rows; ++k) {
        pairs[2 * k] = svpwm::gate_terminal(k);
        pairs[2 * k + 1] = svpwm::gate_terminal(k) + 1;
    }
    return pairs;
}();

// Offsets of a compressed row layout: the entries of row k run from starts[k] up to, but not
// including, starts[k + 1]. PerRow 1 gives 0, 1, 2 and so on up to rows; PerRow 0 gives zeros
// only, which describes rows without entries.
template <uint32_t PerRow>
constexpr auto row_starts = [] {
    std::array<uint32_t, rows + 1> starts{};
    // The loop includes k == rows because the extra last offset closes the last row and equals the
    // entry count.
    for (uint32_t k = 0; k <= rows; ++k) starts[k] = PerRow * k;
    return starts;
}();

constexpr uint32_t node_derivatives_per_row = svpwm::entries_per_row_of_node_derivatives;
constexpr uint32_t node_derivative_entries = rows * node_derivatives_per_row;
// A pattern of zero rows still has its closing offset.
constexpr uint32_t no_rows[] = {0};
// Stamp 0 has one column, so each row's entry lies in column 0.
constexpr uint32_t single_column[rows] = {};
// The six unknowns take columns 0 to 5, which puts lambda at 6. The number is a literal and has to
// change with the count of unknowns.
constexpr uint32_t lambda_column[] = {6, 6, 6, 6, 6, 6};  // unknowns b1..b6 first, then lambda
// Shared by stamps 0, 2 and 3, and therefore sized for the largest of them, stamp 3.
constexpr uint32_t zero_codes[node_derivative_entries] = {};

// Each row: the sensed nodes, the row's gate terminal pair, the two carrier nodes.
constexpr auto node_derivative_columns = [] {
    std::array<uint32_t, node_derivative_entries> columns{};
    for (uint32_t k = 0; k < rows; ++k) {
        // The stride must equal the one given to row_starts for stamp 3, and must be
        // num_sensed_nodes + 4 to fit the writes below exactly.
        uint32_t* row = columns.data() + node_derivatives_per_row * k;
        // The sensed nodes open the node enumeration, so n is both the position in the row and the
        // node's column.
        for (uint32_t n = 0; n < svpwm::num_sensed_nodes; ++n) row[n] = n;
        row[svpwm::num_sensed_nodes] = svpwm::gate_terminal(k);
        row[svpwm::num_sensed_nodes + 1] = svpwm::gate_terminal(k) + 1;
        row[svpwm::num_sensed_nodes + 2] = node::vtrp;
        row[svpwm::num_sensed_nodes + 3] = node::vtrm;
    }
    return columns;
}();

// The order of the groups fixes the column numbering: unknowns first, then sources. lambda_column
// relies on it.
constexpr uint32_t unknown_source_groups[] = {KORVI_ITEM_UNKNOWNS, KORVI_ITEM_SOURCES};
constexpr uint32_t node_group[] = {KORVI_ITEM_NODES};
constexpr uint32_t jn_group[] = {KORVI_ITEM_KIND3};
constexpr uint32_t unknowns_and_sources = svpwm::num_unknowns + svpwm::num_sources;

// Count and names both come from the parameter table, so they cannot drift apart.
constexpr auto& parameter_names = parameter_table<instance_parameters<svpwm>>::names;

// Holds pointers into the constants above, which have static storage. Stamps without entries leave
// out their entry count, columns and codes, but still give row offsets. The miss value of the
// unknown search is one past the last unknown, so it cannot be mistaken for a found index.
constexpr korvi::topology_table table{
    .counts = {.nodes = svpwm::num_nodes,
               .unknowns = svpwm::num_unknowns,
               .sources = svpwm::num_sources,
               .parameters = static_cast<uint32_t>(parameter_names.size()),
               .outputs = svpwm::num_outputs},
    .num_equations = svpwm::num_unknowns,
    .node_names = node_names.data(),
    .unknown_names = unknown_names,
    .source_names = source_names,
    .equation_names = {equation_names, second_equation_names},
    .tolerance_names = tolerance_names,
    .parameter_names = parameter_names.data(),
    .output_names = output_names.data(),
    .unknown_codes = {unknown_codes, second_unknown_codes},
    .unknown_terminals = unknown_terminals.data(),
    .find_unknown_miss = svpwm::num_unknowns,
    .stamps = {{
        // 0: the equation values f1..f6.
        {.num_rows = rows,
         .num_entries = rows,
         .num_columns = 1,
         .row_starts = row_starts<1>.data(),
         .columns = single_column,
         .entry_codes = zero_codes},
        // 1: dynamic values, none.
        {.num_rows = rows, .num_columns = 1, .row_starts = row_starts<0>.data()},
        // 2: each row's derivative by lambda.
        {.num_rows = rows,
         .num_entries = rows,
         .num_columns = unknowns_and_sources,
         .num_groups = 2,
         .groups = unknown_source_groups,
         .row_starts = row_starts<1>.data(),
         .columns = lambda_column,
         .entry_codes = zero_codes},
        // 3: each row's derivatives by its nodes.
        {.num_rows = rows,
         .num_entries = node_derivative_entries,
         .num_columns = svpwm::num_nodes,
         .num_groups = 1,
         .groups = node_group,
         .row_starts = row_starts<node_derivatives_per_row>.data(),
         .columns = node_derivative_columns.data(),
         .entry_codes = zero_codes},
        // 4 to 7: nothing.
        {.num_rows = rows,
         .num_columns = unknowns_and_sources,
         .num_groups = 2,
         .groups = unknown_source_groups,
         .row_starts = row_starts<0>.data()},
        {.num_rows = rows,
         .num_columns = svpwm::num_nodes,
         .num_groups = 1,
         .groups = node_group,
         .row_starts = row_starts<0>.data()},
        {.num_rows = rows, .num_groups = 1, .groups = jn_group, .row_starts = row_starts<0>.data()},
        {.num_groups = 1, .groups = jn_group, .row_starts = no_rows},
    }},
};

}  // namespace

const korvi::topology_table& svpwm::topology_table() { return table; }

}  // namespace korvi
