// Topologies and stamps as the host reads them: every answer of every hook entry, for both
// variants, and the exact tables of svpwm and of the I/Q sources.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "support/library_batch.hpp"

namespace korvi_test {
namespace {

// Stands in for a null answer once names are kept as strings, so that null and an empty name stay
// different when lists are compared.
const std::string null_text = "<null>";

// The caller picks F, and it has to match the kind of entry: the count entries take the topology
// alone, the name entries add an index, and the find entries add a C string.
template <class F>
F topology_entry(uint32_t entry) {
    return library_hooks().at<F>(KORVI_HOOK_TOPOLOGY, entry);
}

std::string text(const char* answer) { return answer ? answer : null_text; }

// A begin/end pair of a stamp: null or the values in the range.
struct stamp_range {
    // Kept apart from values because a null range and a non-null range with nothing in it are
    // different answers, yet both leave values empty.
    bool null;
    std::vector<uint32_t> values;
    bool operator==(const stamp_range&) const = default;
};

struct stamp_answers {
    std::array<uint32_t, 4> counts;     // rows, entries, columns, groups
    std::array<stamp_range, 4> ranges;  // groups, row starts, columns, entry codes
    bool operator==(const stamp_answers&) const = default;
};

// Copies all that a stamp answers into plain values, so stamps of different variants can be
// compared by content, not by address. The order of both local tables fixes what each index of
// stamp_answers means, and the expected tables in the tests rely on it.
stamp_answers read_stamp(void* stamp) {
    const hook_table& c = library_hooks();
    stamp_answers answers{};
    const korvi_stamp_count_fn counts[] = {c.num_rows, c.num_entries, c.num_columns, c.num_groups};
    const std::array<korvi_stamp_range_fn, 2> ranges[] = {{c.groups_begin, c.groups_end},
                                                          {c.row_starts_begin, c.row_starts_end},
                                                          {c.columns_begin, c.columns_end},
                                                          {c.entry_codes_begin, c.entry_codes_end}};
    for (uint32_t i = 0; i < 4; ++i) answers.counts[i] = counts[i](stamp);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t* begin = ranges[i][0](stamp);
        const uint32_t* end = ranges[i][1](stamp);
        answers.ranges[i].null = begin == nullptr;
        // Begin and end come from two separate calls, so a null begin has to be matched by a null
        // end. Otherwise the pair is one half-open range.
        if (begin != nullptr)
            answers.ranges[i].values.assign(begin, end);
        else
            EXPECT_EQ(end, nullptr);
    }
    return answers;
}

// Every answer a host can get from one topology, with indices below their counts.
struct topology_answers {
    std::vector<uint32_t> header;
    std::vector<uint32_t> counts;  // entries 1-7, 20, 22 and 25-34, in this order
    std::vector<uint32_t> codes;   // unknown k: j = 0, then j = 1
    std::vector<std::vector<std::string>> names;
    std::vector<uint32_t> found;  // find_unknown, then find_output, of every name and of two misses
    std::vector<std::string> terminals;
    std::vector<stamp_answers> stamps;
    bool stamp_8_null;
    bool operator==(const topology_answers&) const = default;
};

// Reads the counts first, since they bound every later loop. The order in which lists are pushed
// is part of the result: the tests pick names by position, with 0 for unknowns, 5 for nodes, 9 for
// parameters and the last for outputs.
topology_answers read_topology(void* t) {
    topology_answers a;
    for (uint32_t kind = 0; kind < 8; ++kind) a.header.push_back(library_hooks().header_count(t, kind));
    // Positions in this list, not entry numbers, index a.counts. Nine entries stand here and the
    // loop below adds 25 to 34, which makes 19 answers.
    std::vector<uint32_t> count_entries{1, 2, 3, 4, 5, 6, 7, 20, 22};
    for (uint32_t e = KORVI_TOPOLOGY_CONSTANT_FIRST; e <= KORVI_TOPOLOGY_CONSTANT_LAST; ++e) count_entries.push_back(e);
    for (uint32_t e : count_entries) a.counts.push_back(topology_entry<korvi_topology_count_fn>(e)(t));
    // Position 6 holds entry 7 and position 7 holds entry 20, because the list jumps from 7 to 20.
    // Inserting an entry before them would shift these indices and the expected tables.
    const uint32_t unknowns = a.counts[0], sources = a.counts[1], nodes = a.counts[2], parameters = a.counts[6],
                   outputs = a.counts[7];
    for (uint32_t k = 0; k < unknowns; ++k)
        for (uint32_t j = 0; j < 2; ++j) a.codes.push_back(library_hooks().unknown_code(t, k, j));

    const auto names = [&](uint32_t entry, uint32_t count) {
        std::vector<std::string> list;
        for (uint32_t i = 0; i < count; ++i) list.push_back(text(topology_entry<korvi_topology_name_fn>(entry)(t, i)));
        a.names.push_back(list);
    };
    names(KORVI_TOPOLOGY_UNKNOWN_NAME, unknowns);
    names(KORVI_TOPOLOGY_SOURCE_NAME, sources);
    // Equation names take the unknown and j, so they don't fit the names helper. They become two
    // lists, at positions 2 and 3 of a.names.
    for (uint32_t j = 0; j < 2; ++j) {
        std::vector<std::string> list;
        for (uint32_t k = 0; k < unknowns; ++k) list.push_back(text(library_hooks().equation_name(t, k, j)));
        a.names.push_back(list);
    }
    names(KORVI_TOPOLOGY_TOLERANCE_NAME, unknowns);
    names(KORVI_TOPOLOGY_NODE_NAME, nodes);
    // Only index 0 is asked of these three entries, with no count consulted; svpwm expects null
    // from each.
    for (uint32_t entry : {KORVI_TOPOLOGY_NAME_KIND3, KORVI_TOPOLOGY_NAME_KIND4, KORVI_TOPOLOGY_NAME_KIND7})
        names(entry, 1);
    names(KORVI_TOPOLOGY_PARAMETER_NAME, parameters);
    names(KORVI_TOPOLOGY_OUTPUT_NAME, outputs);

    // Each call appends one answer per name and then two for the misses, so svpwm yields 6 + 2
    // answers for unknowns and 18 + 2 for outputs, 28 in all.
    const auto find = [&](uint32_t entry, const std::vector<std::string>& wanted) {
        for (const auto& name : wanted)
            a.found.push_back(topology_entry<korvi_topology_find_fn>(entry)(t, name.c_str()));
        for (const char* miss : {"", "no such name"})
            a.found.push_back(topology_entry<korvi_topology_find_fn>(entry)(t, miss));
    };
    find(KORVI_TOPOLOGY_FIND_UNKNOWN, a.names[0]);
    // back() is the output list only while the output names are the last list pushed.
    find(KORVI_TOPOLOGY_FIND_OUTPUT, a.names.back());

    for (uint32_t k = 0; k < unknowns; ++k) {
        const uint32_t* pair = library_hooks().unknown_terminals(t, k);
        // The two node indices are joined as text, such as "8,9", so that a null pair fits in the
        // same list as null_text.
        a.terminals.push_back(pair ? std::to_string(pair[0]) + "," + std::to_string(pair[1]) : null_text);
    }
    const auto stamp_at = library_hooks().stamp_at;
    for (uint32_t k = 0; k < 8; ++k) a.stamps.push_back(read_stamp(stamp_at(t, k)));
    // Index 8 is one past the last stamp and probes the upper bound.
    a.stamp_8_null = stamp_at(t, 8) == nullptr;
    return a;
}

// Both variants are distinct objects, down to their stamps, whose answers agree everywhere.
topology_answers read_both_variants(void* batch) {
    const hook_table& c = library_hooks();
    void* variant[2] = {c.get_topology(batch, 0), c.get_topology(batch, 1)};
    EXPECT_NE(variant[0], nullptr);
    EXPECT_NE(variant[0], variant[1]);
    // Only variants 0 and 1 exist, so the next index has to answer null.
    EXPECT_EQ(c.get_topology(batch, 2), nullptr);
    const auto stamp_at = library_hooks().stamp_at;
    // Two variants with eight stamps each must give 16 different pointers. One stamp shared
    // between variants, or answered for two indices, would make the set smaller.
    std::set<void*> stamps;
    for (void* t : variant)
        for (uint32_t k = 0; k < 8; ++k) stamps.insert(stamp_at(t, k));
    EXPECT_EQ(stamps.size(), 16u);
    const topology_answers first = read_topology(variant[0]);
    EXPECT_TRUE(first == read_topology(variant[1]));
    return first;
}

// Counts up from first in equal steps: range(0, 12, 7) gives 0, 12, 24 and so on up to 72.
std::vector<uint32_t> range(uint32_t first, uint32_t step, uint32_t count) {
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < count; ++i) values.push_back(first + step * i);
    return values;
}

// none() is a null range, which does not equal list({}), a non-null range without values.
stamp_range none() { return {true, {}}; }
stamp_range list(std::vector<uint32_t> values) { return {false, std::move(values)}; }

TEST(SvpwmTopology, AnswersItsTablesExactly) {
    library_batch svpwm("svpwm");
    ASSERT_NE(svpwm.handle, nullptr);
    const topology_answers a = read_both_variants(svpwm.handle);

    // Indexed by kind, and partly the same sizes as the counts below: 22 nodes, 6 unknowns, 2
    // sources, 3 parameters and 18 outputs.
    EXPECT_EQ(a.header, (std::vector<uint32_t>{22, 6, 2, 0, 0, 3, 18, 0}));
    EXPECT_EQ(a.counts, (std::vector<uint32_t>{6, 2, 22, 6, 0, 0, 3, 18, 0, KORVI_NONE, 0, KORVI_NONE, 0, 0, 0,
                                               KORVI_NONE, 0, KORVI_NONE, KORVI_NONE}));
    std::vector<uint32_t> codes;
    for (int k = 0; k < 6; ++k) codes.insert(codes.end(), {4, 1});
    EXPECT_EQ(a.codes, codes);

    using names = std::vector<std::string>;
    const names expected[] = {
        {"b1", "b2", "b3", "b4", "b5", "b6"},
        {"lambda", "time"},
        {"f1", "f2", "f3", "f4", "f5", "f6"},
        names(6, "undefined"),
        names(6, "vntol"),
        {"vap", "vam", "vbp", "vbm", "vcp", "vcm", "vdcp", "vdcm", "t1",  "t1n",  "t2",
         "t2n", "t3",  "t3n", "t4",  "t4n", "t5",  "t5n",  "t6",   "t6n", "vtrp", "vtrm"},
        {null_text},
        {null_text},
        {null_text},
        {"vout_mag", "pwm_freq", "dead_time_igbt"},
        {"T1_OUT", "time_out", "delay_out", "t1_internq", "t3_internq", "t5_internq", "alpha_out", "beta_out",
         "sector_out", "t_a_out", "t_b_out", "t_0_out", "mag_out", "angle_out", "tz_out", "t2_internq", "t4_internq",
         "t6_internq"},
    };
    EXPECT_EQ(a.names, (std::vector<names>(std::begin(expected), std::end(expected))));

    // Every name is found at its own index. The misses differ: find_unknown answers 6, the number
    // of unknowns, while find_output answers KORVI_NONE.
    std::vector<uint32_t> found = range(0, 1, 6);
    found.insert(found.end(), {6, 6});
    for (uint32_t i : range(0, 1, 18)) found.push_back(i);
    found.insert(found.end(), {KORVI_NONE, KORVI_NONE});
    EXPECT_EQ(a.found, found);
    // Unknown k lies between nodes 8 + 2k and 9 + 2k, so b1 joins t1 and t1n, nodes 8 and 9.
    EXPECT_EQ(a.terminals, (names{"8,9", "10,11", "12,13", "14,15", "16,17", "18,19"}));

    // Columns of stamp 3, row by row. Each row has nodes 0 to 7, the unknown's own two terminals
    // and nodes 20 and 21; row 2 holds 0 to 7, 12, 13, 20, 21. That is 12 columns a row and 72 for
    // the six rows.
    std::vector<uint32_t> node_columns;
    for (uint32_t k = 0; k < 6; ++k) {
        for (uint32_t n = 0; n < 8; ++n) node_columns.push_back(n);
        node_columns.insert(node_columns.end(), {8 + 2 * k, 9 + 2 * k, 20, 21});
    }
    const stamp_range seven_zeros = list(std::vector<uint32_t>(7, 0));
    const stamp_range one_per_row = list(range(0, 1, 7));
    // Each line gives rows, entries, columns and groups, then the four ranges. Row starts hold one
    // value more than there are rows, the last being the entry count, so six rows need seven
    // values and a stamp without rows still has {0}. Where there are no entries, columns and codes
    // are null, and zero groups likewise mean a null group range.
    const stamp_answers stamps[8] = {
        {{6, 6, 1, 0}, {none(), one_per_row, list(std::vector<uint32_t>(6, 0)), list(std::vector<uint32_t>(6, 0))}},
        {{6, 0, 1, 0}, {none(), seven_zeros, none(), none()}},
        {{6, 6, 8, 2},
         {list({1, 2}), one_per_row, list(std::vector<uint32_t>(6, 6)), list(std::vector<uint32_t>(6, 0))}},
        {{6, 72, 22, 1}, {list({0}), list(range(0, 12, 7)), list(node_columns), list(std::vector<uint32_t>(72, 0))}},
        {{6, 0, 8, 2}, {list({1, 2}), seven_zeros, none(), none()}},
        {{6, 0, 22, 1}, {list({0}), seven_zeros, none(), none()}},
        {{6, 0, 0, 1}, {list({3}), seven_zeros, none(), none()}},
        {{0, 0, 0, 1}, {list({3}), list({0}), none(), none()}},
    };
    for (uint32_t k = 0; k < 8; ++k) EXPECT_TRUE(a.stamps[k] == stamps[k]) << "stamp " << k;
    EXPECT_TRUE(a.stamp_8_null);
}

// Look-ups by name: exact and case-sensitive, each with its own miss answer.
TEST(SvpwmTopology, FindsByExactName) {
    library_batch svpwm("svpwm");
    ASSERT_NE(svpwm.handle, nullptr);
    void* t = library_hooks().get_topology(svpwm.handle, 1);
    const auto find_unknown = library_hooks().find_unknown;
    const auto find_output = library_hooks().find_output;
    EXPECT_EQ(find_unknown(t, "b6"), 5u);
    // The miss answer equals the unknown count here, but that is no general rule: the I/Q sources
    // have no unknowns and answer 1.
    EXPECT_EQ(find_unknown(t, "b7"), 6u);
    EXPECT_EQ(find_unknown(t, "B1"), 6u);
    EXPECT_EQ(find_output(t, "sector_out"), 8u);
    EXPECT_EQ(find_output(t, "SECTOR_OUT"), KORVI_NONE);
    // The output exists as "T1_OUT", so this misses by case alone.
    EXPECT_EQ(find_output(t, "t1_out"), KORVI_NONE);
    const auto stamp_3 = library_hooks().stamp_at(t, 3);
    const korvi_stamp_range_fn columns_begin = library_hooks().columns_begin;
    const korvi_stamp_range_fn columns_end = library_hooks().columns_end;
    // The difference of the two pointers is the entry count, 6 rows of 12.
    EXPECT_EQ(columns_end(stamp_3) - columns_begin(stamp_3), 72);
}

struct iq_model {
    const char* name;
    uint32_t parameters;
};

// GoogleTest finds this overload through the namespace of iq_model, so it has to stay beside the
// type. Without it a failing case would show the parameter as raw bytes.
void PrintTo(const iq_model& model, std::ostream* out) { *out << model.name; }

class IqTopology : public ::testing::TestWithParam<iq_model> {};

TEST_P(IqTopology, HasTwoTerminalsAndEmptyStamps) {
    library_batch iq(GetParam().name);
    const topology_answers a = read_both_variants(iq.handle);
    const uint32_t p = GetParam().parameters;
    EXPECT_EQ(a.header, (std::vector<uint32_t>{2, 0, 0, 0, 0, p, 0, 0}));
    EXPECT_EQ(a.counts, (std::vector<uint32_t>{0, 0, 2, 0, 0, 0, p, 0, 0, KORVI_NONE, 0, KORVI_NONE, 0, 0, 0,
                                               KORVI_NONE, 0, KORVI_NONE, KORVI_NONE}));
    EXPECT_EQ(a.names[5], (std::vector<std::string>{"n1", "n2"}));
    // A set as large as the parameter count proves there are no duplicates. The null check is
    // still needed, since a single null_text would count as one more distinct name.
    const std::set<std::string> distinct(a.names[9].begin(), a.names[9].end());
    EXPECT_EQ(distinct.size(), p);
    EXPECT_EQ(distinct.count(null_text), 0u);
    EXPECT_EQ(a.names[9][0], "M");
    // find_unknown answers 1 for every name; find_output finds nothing.
    EXPECT_EQ(a.found, (std::vector<uint32_t>{1, 1, KORVI_NONE, KORVI_NONE}));
    // With no unknowns, index 0 is already out of range.
    EXPECT_EQ(library_hooks().unknown_terminals(library_hooks().get_topology(iq.handle, 0), 0), nullptr);

    // Column counts by stamp index. They may be above zero although no stamp has rows, which is
    // why the row starts are just {0} and columns and codes are null.
    const uint32_t widths[8] = {1, 1, 0, 2, 0, 2, 0, 0};
    for (uint32_t k = 0; k < 8; ++k) {
        const stamp_answers& s = a.stamps[k];
        EXPECT_EQ(s.counts[0], 0u) << k;
        EXPECT_EQ(s.counts[1], 0u) << k;
        EXPECT_EQ(s.counts[2], widths[k]) << k;
        EXPECT_TRUE(s.ranges[1] == list({0})) << k;
        EXPECT_TRUE(s.ranges[2].null) << k;
        EXPECT_TRUE(s.ranges[3].null) << k;
    }
    EXPECT_TRUE(a.stamps[3].ranges[0] == list({0}));
    EXPECT_TRUE(a.stamp_8_null);
}

// The model name both selects the library and becomes the test name suffix, so it must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, IqTopology,
                         ::testing::Values(iq_model{"cpm_iq_source", 24}, iq_model{"psk_iq_source", 25},
                                           iq_model{"qam_iq_source", 24}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvi_test
