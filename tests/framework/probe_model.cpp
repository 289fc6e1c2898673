/*
 * Implements a small device model whose results are plain arithmetic in member, stamp and entry,
 * so a test can work out each number it expects. A constant table describes the model's shape, and
 * four evaluation routines turn the host's untyped batch and frame into typed records, walk the
 * runs and write through cursors that move on run by run. The set-ups return or throw whatever the
 * model's static outcome fields ask for, and the frame constructor builds a host's input arrays.
 * Table, routines and frame must agree on the entries per stamp and on the four-word index record.
 */
#include "framework/probe_model.hpp"

#include <new>
#include <stdexcept>

namespace korvi_test {

using korvi::instance_run;
using record = korvi::instance_parameters<probe_model>;

namespace {

constexpr const char* node_names[] = {"p", "n"};
constexpr const char* unknown_names[] = {"i"};
constexpr const char* source_names[] = {"s"};
constexpr const char* equation_names[] = {"f"};
constexpr const char* second_equation_names[] = {"g"};
constexpr const char* tolerance_names[] = {"itol"};
constexpr const char* output_names[] = {"level", "source"};
constexpr uint32_t codes[] = {4};
constexpr uint32_t second_codes[] = {1};
constexpr uint32_t terminals[] = {0, 1};

// Row r of a stamp owns the entries from row_starts[r] up to, but not including, row_starts[r +
// 1]. One row therefore needs two bounds, {0, 2} giving it entries 0 and 1, while a stamp without
// rows keeps a single bound.
constexpr uint32_t one_entry[] = {0, 1};
constexpr uint32_t two_entries[] = {0, 2};
constexpr uint32_t no_entries[] = {0, 0};
constexpr uint32_t no_rows[] = {0};
constexpr uint32_t column_0[] = {0};
// Used by stamp 4, which has two columns but stores an entry only in the second.
constexpr uint32_t column_1[] = {1};
constexpr uint32_t columns_0_1[] = {0, 1};
constexpr uint32_t zero_codes[] = {0, 0};
constexpr uint32_t unknown_source_groups[] = {KORVI_ITEM_UNKNOWNS, KORVI_ITEM_SOURCES};
constexpr uint32_t node_group[] = {KORVI_ITEM_NODES};
constexpr uint32_t jn_group[] = {KORVI_ITEM_KIND3};

// A stamp's number is its position in this list. Each num_entries must equal probe_entries at the
// same position (1, 1, 2, 2, 1, 2, 0, 0), because the routines step their cursors by that array
// and not by this table.
constexpr korvi::topology_table table{
    .counts = {.nodes = 2, .unknowns = 1, .sources = 1, .parameters = 1, .outputs = 2},
    .num_equations = 1,
    .node_names = node_names,
    .unknown_names = unknown_names,
    .source_names = source_names,
    .equation_names = {equation_names, second_equation_names},
    .tolerance_names = tolerance_names,
    .parameter_names = korvi::parameter_table<record>::names.data(),
    .output_names = output_names,
    .unknown_codes = {codes, second_codes},
    .unknown_terminals = terminals,
    .find_unknown_miss = 1,
    .stamps = {{
        {.num_rows = 1,
         .num_entries = 1,
         .num_columns = 1,
         .row_starts = one_entry,
         .columns = column_0,
         .entry_codes = zero_codes},
        {.num_rows = 1,
         .num_entries = 1,
         .num_columns = 1,
         .row_starts = one_entry,
         .columns = column_0,
         .entry_codes = zero_codes},
        {.num_rows = 1,
         .num_entries = 2,
         .num_columns = 2,
         .num_groups = 2,
         .groups = unknown_source_groups,
         .row_starts = two_entries,
         .columns = columns_0_1,
         .entry_codes = zero_codes},
        {.num_rows = 1,
         .num_entries = 2,
         .num_columns = 2,
         .num_groups = 1,
         .groups = node_group,
         .row_starts = two_entries,
         .columns = columns_0_1,
         .entry_codes = zero_codes},
        {.num_rows = 1,
         .num_entries = 1,
         .num_columns = 2,
         .num_groups = 2,
         .groups = unknown_source_groups,
         .row_starts = one_entry,
         .columns = column_1,
         .entry_codes = zero_codes},
        {.num_rows = 1,
         .num_entries = 2,
         .num_columns = 2,
         .num_groups = 1,
         .groups = node_group,
         .row_starts = two_entries,
         .columns = columns_0_1,
         .entry_codes = zero_codes},
        {.num_rows = 1, .num_groups = 1, .groups = jn_group, .row_starts = no_entries},
        {.num_groups = 1, .groups = jn_group, .row_starts = no_rows},
    }},
};

// Turns a requested outcome into a set-up's behaviour: 1 for accept, 2 for reject, and an
// exception for the rest. The thrown int does not derive from std::exception, so a handler for
// that class alone does not catch it.
uint32_t run_setup(setup_outcome outcome) {
    switch (outcome) {
        case setup_outcome::accept: return 1;
        case setup_outcome::reject: return probe_model::rejected;
        case setup_outcome::throw_bad_alloc: throw std::bad_alloc();
        case setup_outcome::throw_runtime_error: throw std::runtime_error("boom");
        case setup_outcome::throw_int: throw 7;
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of a non-void function, which is undefined.
    return 1;
}

const probe_batch& batch_of(void* batch) { return probe_batch::from_host(batch); }

// The walk every routine shares: model entries, their runs, members 0..count-1; runs without
// members are passed over. visit(run index, run, index record of member 0 of the run).
template <class Visit>
void for_each_run(const probe_batch& batch, const uint32_t* indices, Visit visit) {
    for (const auto& entry : batch.model_entries()) {
        // Run indices restart at 0 for each model entry, because an entry's output requests are
        // keyed by run and member within that entry.
        uint32_t run_index = 0;
        for (const instance_run<probe_model>& run : entry.runs) {
            if (run.count != 0) {
                visit(entry, run_index, run, indices);
                // Moves past the whole run: three members with records of four words advance the
                // pointer by 12.
                indices += probe_model::index_record_length * run.count;
            }
            // Counts runs without members too. Moving this inside the condition would shift the
            // indices of later runs, and their output requests would no longer match.
            ++run_index;
        }
    }
}

// Computes v for one member from its index record; word 0, the unknown, is not used. Gain 2, v(p)
// = 3, v(n) = 0 and source 0.5 give 6.5.
double input(const double* solution, const double* sources, double gain, const uint32_t* member) {
    return gain * (solution[member[2]] - solution[member[3]]) + sources[member[1]];
}

// Writes stamp k's entries for every member of the run at the member's offset, then advances.
void write_stamp(double*& cursor, uint32_t stamp, const double* solution, const double* sources,
                 const instance_run<probe_model>& run, const uint32_t* indices) {
    // Entries of one member lie side by side, so in a two-entry stamp member 1 fills slots 2 and
    // 3. With v = 6.5, entry 1 of stamp 2 is 650 + 20 + 1 = 671.
    const uint32_t entries = probe_entries[stamp];
    for (uint32_t m = 0; m < run.count; ++m) {
        const double v = input(solution, sources, run.parameters.gain, indices + probe_model::index_record_length * m);
        for (uint32_t e = 0; e < entries; ++e) cursor[entries * m + e] = probe_value(v, stamp, e);
    }
    // The cursor is a reference, so this advance is what makes the next run write behind this one
    // and not over it.
    cursor += entries * run.count;
}

// Writes stamps 0, 2 and 3. It is a template because both the no-diff-t record and the time-domain
// record carry these three cursors.
template <class Record>
void write_static(const probe_batch& batch, Record& r, const uint32_t* indices) {
    for_each_run(batch, indices, [&](const auto&, uint32_t, const auto& run, const uint32_t* first) {
        write_stamp(r.values, 0, r.solution, r.sources, run, first);
        write_stamp(r.unknown_derivatives, 2, r.solution, r.sources, run, first);
        write_stamp(r.node_derivatives, 3, r.solution, r.sources, run, first);
    });
}

// Writes the remaining stamps with entries, 1, 4 and 5. It walks the runs from the first index
// record again, which works because write_static received its index pointer by value.
void write_dynamic(const probe_batch& batch, korvi::single_time_domain_evaluation& r, const uint32_t* indices) {
    for_each_run(batch, indices, [&](const auto&, uint32_t, const auto& run, const uint32_t* first) {
        write_stamp(r.dynamic_values, 1, r.solution, r.sources, run, first);
        write_stamp(r.dynamic_unknown_derivatives, 4, r.solution, r.sources, run, first);
        write_stamp(r.dynamic_node_derivatives, 5, r.solution, r.sources, run, first);
    });
}

void full_time_domain(const probe_batch& batch, korvi::single_time_domain_evaluation& record, const uint32_t* indices) {
    write_static(batch, record, indices);
    write_dynamic(batch, record, indices);
}

// Leaves the cursors of stamps 1, 4 and 5 untouched, so a test can tell this kind from the
// time-domain one by which arrays change.
void no_diff_t(void* batch, void* frame, const uint32_t* indices) {
    korvi::no_diff_t_evaluation record(korvi::single_point(frame));
    write_static(batch_of(batch), record, indices);
}

void time_domain(void* batch, void* frame, const uint32_t* indices) {
    korvi::single_time_domain_evaluation record(korvi::single_point(frame));
    full_time_domain(batch_of(batch), record, indices);
}

// Its first part is used like kind 4, then its second part like kind 2; both are bound to the same
// frame, so the second pass continues where the first left the static cursors.
void pseudo_transient(void* batch, void* frame, const uint32_t* indices) {
    korvi::pseudo_transient_evaluation record(korvi::single_point(frame));
    full_time_domain(batch_of(batch), record, indices);
    // The cast names the second part explicitly; otherwise the template would deduce the whole
    // record as its type. With two members, stamp 2 gets slots 0 to 3 from the first pass and 4 to
    // 7 from this one.
    write_static(batch_of(batch), static_cast<korvi::no_diff_t_evaluation&>(record), indices);
}

void outputs(void* batch, void* frame, const uint32_t* indices) {
    korvi::no_diff_t_output_evaluation r(korvi::single_point(frame));
    for_each_run(batch_of(batch), indices,
                 [&](const auto& entry, uint32_t run_index, const auto& run, const uint32_t* first) {
                     for (uint32_t m = 0; m < run.count; ++m) {
                         // A member without a request is passed over without moving the output
                         // cursor, so results are packed. If only members 0 and 3 are requested,
                         // member 3 writes outputs 2 and 3, yet still reads its inputs from index
                         // record 3.
                         if (entry.output_requests.count({run_index, m}) == 0) continue;
                         const uint32_t* member = first + probe_model::index_record_length * m;
                         // The two outputs follow the order of output_names: level first, then
                         // source.
                         r.outputs[0] = input(r.solution, r.sources, run.parameters.gain, member);
                         r.outputs[1] = r.sources[member[1]];
                         r.outputs += probe_model::num_outputs;
                     }
                 });
}

// Distinct ranks, so the chooser's order shows: outputs, time domain, no-diff-t, pseudo-transient.
constexpr korvi::evaluation_table evaluation_table = [] {
    korvi::evaluation_table t = korvi::evaluation_table::none_offered();
    // The last argument is the rank, and the smallest comes first in the chooser's order. Changing
    // a rank changes which kind is preferred, so tests of that order depend on these numbers.
    t.offer(KORVI_EVAL_NO_DIFF_T, no_diff_t, 20);
    t.offer(KORVI_EVAL_SINGLE_TIME_DOMAIN, time_domain, 10);
    t.offer(KORVI_EVAL_PSEUDO_TRANSIENT, pseudo_transient, 30);
    t.offer(KORVI_EVAL_NO_DIFF_T_OUTPUT, outputs, 5);
    return t;
}();

}  // namespace

const korvi::topology_table& probe_model::topology_table() { return table; }
const korvi::evaluation_table& probe_model::evaluation() { return evaluation_table; }

uint32_t probe_model::setup_model(korvi::host_interface&, korvi::model_parameters<probe_model>&) {
    return run_setup(model_outcome);
}

uint32_t probe_model::setup_instance(korvi::host_interface&, record&) {
    // Counted before the outcome is acted on, so set-ups that reject or throw are included. The
    // counter and the outcomes are static and outlive a test, which is why the fixture resets
    // them.
    ++instance_setups;
    return run_setup(instance_outcome);
}

// Lays out members in traversal order. Voltages {1, 3} give solution {1, 0, 3, 0}, sources {0.5,
// 1.5} and index records {1000, 0, 0, 1} and {1001, 1, 2, 3}.
probe_frame::probe_frame(const std::vector<double>& node_voltages, double source) {
    members = static_cast<uint32_t>(node_voltages.size());
    // Sized for the case where every member has its outputs requested; with fewer requests the
    // tail keeps the marker.
    outputs.assign(probe_model::num_outputs * members, untouched);
    for (uint32_t m = 0; m < members; ++m) {
        solution.push_back(node_voltages[m]);
        solution.push_back(0.0);
        // The added m keeps members apart even when their voltages and gains are equal.
        sources.push_back(source + m);
        // The unknown's index is never read; it points past the solution.
        indices.insert(indices.end(), {1000u + m, m, 2 * m, 2 * m + 1});
    }
    // Room for two passes (kind 5 writes the static stamps twice) and one more value.
    for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k)
        stamps[k].assign(2 * probe_entries[k] * members + 1, untouched);
    // Comes last, once the arrays have their final sizes, because a vector that grows may move its
    // storage.
    aim();
}

}  // namespace korvi_test
