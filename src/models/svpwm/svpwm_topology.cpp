// The electrical footprint of svpwm: terminals, gate-source currents, sources, outputs, stamps.
#include "models/svpwm/svpwm_model.hpp"

namespace korvi {

namespace {

constexpr const char* node_names[] = {"vap", "vam", "vbp", "vbm", "vcp", "vcm", "vdcp", "vdcm",
                                      "t1",  "t1n", "t2",  "t2n", "t3",  "t3n", "t4",   "t4n",
                                      "t5",  "t5n", "t6",  "t6n", "vtrp", "vtrm"};
constexpr const char* unknown_names[] = {"b1", "b2", "b3", "b4", "b5", "b6"};
constexpr const char* source_names[] = {"lambda", "time"};
constexpr const char* equation_names[] = {"f1", "f2", "f3", "f4", "f5", "f6"};
constexpr const char* second_equation_names[] = {"undefined", "undefined", "undefined",
                                                 "undefined", "undefined", "undefined"};
constexpr const char* tolerance_names[] = {"vntol", "vntol", "vntol", "vntol", "vntol", "vntol"};
constexpr const char* output_names[] = {
    "T1_OUT",    "time_out",  "delay_out", "t1_internq", "t3_internq", "t5_internq",
    "alpha_out", "beta_out",  "sector_out", "t_a_out",   "t_b_out",    "t_0_out",
    "mag_out",   "angle_out", "tz_out",    "t2_internq", "t4_internq", "t6_internq"};
constexpr uint32_t unknown_codes[] = {4, 4, 4, 4, 4, 4};
constexpr uint32_t second_unknown_codes[] = {1, 1, 1, 1, 1, 1};
// Unknown k is the current of the gate source between t<k> and t<k>n.
constexpr uint32_t unknown_terminals[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

constexpr uint32_t one_entry_per_row[] = {0, 1, 2, 3, 4, 5, 6};
constexpr uint32_t no_entries_in_six_rows[] = {0, 0, 0, 0, 0, 0, 0};
constexpr uint32_t no_rows[] = {0};
constexpr uint32_t twelve_entries_per_row[] = {0, 12, 24, 36, 48, 60, 72};
constexpr uint32_t single_column[] = {0, 0, 0, 0, 0, 0};
constexpr uint32_t lambda_column[] = {6, 6, 6, 6, 6, 6};  // unknowns b1..b6 first, then lambda
constexpr uint32_t zero_codes[72] = {};

// Each row: the eight reference and bus nodes, the row's gate terminal pair, the two carrier nodes.
constexpr auto node_derivative_columns = [] {
    std::array<uint32_t, 72> columns{};
    for (uint32_t k = 0; k < 6; ++k) {
        uint32_t* row = columns.data() + 12 * k;
        for (uint32_t n = 0; n < 8; ++n) row[n] = n;
        row[8] = 8 + 2 * k;
        row[9] = 9 + 2 * k;
        row[10] = 20;
        row[11] = 21;
    }
    return columns;
}();

constexpr uint32_t unknown_source_groups[] = {item_unknowns, item_sources};
constexpr uint32_t node_group[] = {item_nodes};
constexpr uint32_t jn_group[] = {3};

constexpr korvi::topology_table table{
    {svpwm::num_nodes, svpwm::num_unknowns, svpwm::num_sources, 0, 0, 3, svpwm::num_outputs, 0},
    svpwm::num_unknowns,
    node_names,
    unknown_names,
    source_names,
    {equation_names, second_equation_names},
    tolerance_names,
    parameter_table<instance_parameters<svpwm>>::names.data(),
    output_names,
    {unknown_codes, second_unknown_codes},
    unknown_terminals,
    svpwm::num_unknowns,
    {
        stamp_table{6, 6, 1, 0, nullptr, one_entry_per_row, single_column, zero_codes},
        stamp_table{6, 0, 1, 0, nullptr, no_entries_in_six_rows, nullptr, nullptr},
        stamp_table{6, 6, 8, 2, unknown_source_groups, one_entry_per_row, lambda_column, zero_codes},
        stamp_table{6, 72, 22, 1, node_group, twelve_entries_per_row, node_derivative_columns.data(), zero_codes},
        stamp_table{6, 0, 8, 2, unknown_source_groups, no_entries_in_six_rows, nullptr, nullptr},
        stamp_table{6, 0, 22, 1, node_group, no_entries_in_six_rows, nullptr, nullptr},
        stamp_table{6, 0, 0, 1, jn_group, no_entries_in_six_rows, nullptr, nullptr},
        stamp_table{0, 0, 0, 1, jn_group, no_rows, nullptr, nullptr},
    },
};

}  // namespace

const korvi::topology_table& svpwm::topology_table() { return table; }

}  // namespace korvi
