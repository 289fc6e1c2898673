/*
 * Evaluates the members of a batch in one routine call and spreads the values it writes over the
 * circuit's equations. The constructor picks the evaluation kinds, sizes the buffers and lets
 * build_targets settle once where each stamp entry goes. During the Newton iteration load
 * evaluates at the trial solution and adds residual and Jacobian. After convergence accept
 * evaluates again, to keep the charges the next time step subtracts and to fill the requested
 * outputs. Both go through evaluate and share its buffers, so results must be used or copied
 * before a later evaluation writes the same stamps.
 */
#include "library_device.hpp"

#include <algorithm>
#include <string>

#include "newton_solver.hpp"

namespace korvi_host {
namespace {

constexpr uint32_t bit(uint32_t stamp) { return 1u << stamp; }

constexpr uint32_t static_stamps =
    bit(KORVI_STAMP_VALUES) | bit(KORVI_STAMP_UNKNOWN_DERIVATIVES) | bit(KORVI_STAMP_NODE_DERIVATIVES);
constexpr uint32_t dynamic_stamps = bit(KORVI_STAMP_DYNAMIC_VALUES) | bit(KORVI_STAMP_DYNAMIC_UNKNOWN_DERIVATIVES) |
                                    bit(KORVI_STAMP_DYNAMIC_NODE_DERIVATIVES);

// The stamps each evaluation kind writes (bit k for stamp k).
uint32_t stamps_written(uint32_t kind) {
    switch (kind) {
        case KORVI_EVAL_OP_NO_DIFF_T:
        case KORVI_EVAL_NO_DIFF_T: return static_stamps;
        case KORVI_EVAL_NO_DIFF_T_RHS: return bit(KORVI_STAMP_VALUES);
        case KORVI_EVAL_SINGLE_TIME_DOMAIN_RHS: return bit(KORVI_STAMP_VALUES) | bit(KORVI_STAMP_DYNAMIC_VALUES);
        case KORVI_EVAL_SINGLE_TIME_DOMAIN:
        case KORVI_EVAL_PSEUDO_TRANSIENT: return static_stamps | dynamic_stamps;
        // The two output kinds end up here, so evaluate expects the stamp cursors to stay put for
        // them.
        default: return 0;
    }
}

bool writes_outputs(uint32_t kind) {
    return kind == KORVI_EVAL_NO_DIFF_T_OUTPUT || kind == KORVI_EVAL_TIME_DOMAIN_OUTPUT;
}

// The order of the list is the order of preference; a batch that offers none of the kinds is
// refused here rather than at the first load.
uint32_t first_offered(const device_batch& batch, std::initializer_list<uint32_t> kinds) {
    for (uint32_t kind : kinds)
        if (batch.offers(kind)) return kind;
    throw library_error(batch.model() + " offers none of the evaluation kinds the host needs");
}

}  // namespace

uint32_t host_source_index(const std::string& name) {
    auto found = std::find(std::begin(host_source_names), std::end(host_source_names), name);
    return static_cast<uint32_t>(found - std::begin(host_source_names));
}

library_device::library_device(const device_batch& batch, std::vector<uint32_t> records, uint32_t members,
                               uint32_t requested_outputs)
    : batch_(batch), records_(std::move(records)), members_(members), requested_(requested_outputs) {
    static_kind_ = first_offered(batch, {KORVI_EVAL_OP_NO_DIFF_T, KORVI_EVAL_NO_DIFF_T});
    // A batch without the time domain kind runs its transient on static stamps alone; load and
    // accept then leave out the charges, because this kind does not write them.
    transient_kind_ = first_offered(batch, {KORVI_EVAL_SINGLE_TIME_DOMAIN, KORVI_EVAL_NO_DIFF_T});
    if (requested_ > 0) {
        // Called for the exception only: accept later picks one of these two kinds without asking
        // whether the batch offers it.
        first_offered(batch, {KORVI_EVAL_NO_DIFF_T_OUTPUT});
        first_offered(batch, {KORVI_EVAL_TIME_DOMAIN_OUTPUT});
    }
    const model_topology& t = batch.topology();
    // Three members with 4 entries each take 12 values. The minimum of one element gives data()
    // real storage to point at even when a stamp has no entries.
    for (uint32_t k = 0; k < stamp_count; ++k)
        values_[k].assign(std::max<std::size_t>(1, std::size_t(members) * t.stamps[k].entries), 0.0);
    outputs_.assign(std::max<std::size_t>(1, std::size_t(requested_) * t.num_outputs), 0.0);
    build_targets();
}

void library_device::build_targets() {
    const model_topology& t = batch_.topology();
    uint32_t length = t.record_length();
    // Only stamps 0 to 5 get targets; evaluate also passes a buffer for stamp 6 and checks its
    // cursor, but load adds nothing from it.
    for (uint32_t k = 0; k < 6; ++k) {
        const stamp_layout& s = t.stamps[k];
        for (uint32_t m = 0; m < members_; ++m) {
            const uint32_t* record = records_.data() + std::size_t(m) * length;
            for (uint32_t r = 0; r < s.rows; ++r) {
                // Row r owns the entries from row_starts[r] up to, but not including, row_starts[r
                // + 1]: with starts 0, 2, 3 row 0 has entries 0 and 1, and row 1 has entry 2.
                for (uint32_t e = s.row_starts[r]; e < s.row_starts[r + 1]; ++e) {
                    // A record begins with the solution indices of the internal unknowns, so
                    // record[r] is the matrix row of equation r.
                    target into{record[r], 0};
                    // A stamp without column groups holds plain equation values; its column stays
                    // 0 and only the row is used.
                    if (!s.groups.empty()) {
                        auto [kind, index] = t.column_item(k, s.columns[e]);
                        auto position = t.record_position(kind, index);
                        // A derivative by a source moves no unknown of the circuit.
                        if (!position || kind == KORVI_ITEM_SOURCES)
                            into.row = 0;
                        else
                            into.column = record[*position];
                    }
                    // Dropped entries are pushed as well, with row 0, which system_load ignores.
                    // The loops in load pair targets_[k][e] with values_[k][e], so leaving one out
                    // would shift every entry after it.
                    targets_[k].push_back(into);
                }
            }
        }
    }
}

void library_device::evaluate(uint32_t kind, const std::vector<double>& solution, const point_context& at) {
    const model_topology& t = batch_.topology();
    sources_[continuation_source] = at.lambda;
    sources_[time_source] = at.time;
    korvi_evaluation_frame frame{};
    // Each cursor starts at the front of its buffer and the routine moves it past what it writes;
    // the checks below compare the two positions.
    for (uint32_t k = 0; k < 7; ++k) frame.stamp_cursor[k] = values_[k].data();
    frame.sources = sources_.data();
    frame.solution = solution.data();
    frame.outputs = outputs_.data();
    batch_.routine(kind)(batch_.handle(), &frame, records_.data());

    uint32_t written = stamps_written(kind);
    // The distance is counted in doubles: a stamp with 4 entries must move by 12 for three
    // members, and one the kind does not write by 0. Any other count means the values no longer
    // line up with targets_, so the analysis stops instead of loading them into wrong equations.
    auto check = [&](const void* cursor, const double* start, std::size_t expected, const std::string& what) {
        auto moved = static_cast<const double*>(cursor) - start;
        if (moved != static_cast<std::ptrdiff_t>(expected))
            throw analysis_error(batch_.model() + ": evaluation kind " + std::to_string(kind) + " moved the " + what +
                                 " cursor by " + std::to_string(moved) + " values, " + std::to_string(expected) +
                                 " expected");
    };
    for (uint32_t k = 0; k < 7; ++k) {
        std::size_t expected = (written >> k & 1u) ? std::size_t(members_) * t.stamps[k].entries : 0;
        check(frame.stamp_cursor[k], values_[k].data(), expected, "stamp " + std::to_string(k));
    }
    check(frame.outputs, outputs_.data(), writes_outputs(kind) ? std::size_t(requested_) * t.num_outputs : 0,
          "outputs");
}

void library_device::load(const std::vector<double>& x, const point_context& at, system_load& into) {
    uint32_t kind = at.transient ? transient_kind_ : static_kind_;
    evaluate(kind, x, at);
    // The dynamic part needs a kind that writes charges, a step to divide by and charges from an
    // accepted transient point. At the first instant the step is 0, so only the static part is
    // loaded.
    bool dynamic =
        (stamps_written(kind) & bit(KORVI_STAMP_DYNAMIC_VALUES)) && at.step > 0.0 && !previous_charges_.empty();
    const auto& values = values_[KORVI_STAMP_VALUES];
    const auto& charges = values_[KORVI_STAMP_DYNAMIC_VALUES];
    for (std::size_t e = 0; e < targets_[KORVI_STAMP_VALUES].size(); ++e)
        into.add_residual(targets_[KORVI_STAMP_VALUES][e].row, values[e]);
    for (uint32_t k : {KORVI_STAMP_UNKNOWN_DERIVATIVES, KORVI_STAMP_NODE_DERIVATIVES})
        for (std::size_t e = 0; e < targets_[k].size(); ++e)
            into.add_jacobian(targets_[k][e].row, targets_[k][e].column, values_[k][e]);
    // A charge that goes from 1e-12 to 3e-12 over a step of 1e-9 adds 2e-3 to its row. The
    // previous charge is a constant here, so the derivatives are just divided by the same step.
    if (dynamic) {
        for (std::size_t e = 0; e < targets_[KORVI_STAMP_DYNAMIC_VALUES].size(); ++e)
            into.add_residual(targets_[KORVI_STAMP_DYNAMIC_VALUES][e].row,
                              (charges[e] - previous_charges_[e]) / at.step);
        for (uint32_t k : {KORVI_STAMP_DYNAMIC_UNKNOWN_DERIVATIVES, KORVI_STAMP_DYNAMIC_NODE_DERIVATIVES})
            for (std::size_t e = 0; e < targets_[k].size(); ++e)
                into.add_jacobian(targets_[k][e].row, targets_[k][e].column, values_[k][e] / at.step);
    }
    const model_topology& t = batch_.topology();
    uint32_t length = t.record_length();
    for (uint32_t m = 0; m < members_; ++m) {
        const uint32_t* record = records_.data() + std::size_t(m) * length;
        for (uint32_t u = 0; u < t.num_unknowns; ++u) {
            // Only unknowns with a terminal pair are branch currents; the others have their own
            // equation but add nothing to a node's current sum.
            if (!t.unknown_terminals[u]) continue;
            std::size_t branch = record[u];
            std::size_t a = record[*t.record_position(KORVI_ITEM_NODES, t.unknown_terminals[u]->first)];
            std::size_t b = record[*t.record_position(KORVI_ITEM_NODES, t.unknown_terminals[u]->second)];
            // The current leaves node a and enters node b, hence the opposite signs; the Jacobian
            // entries of 1 and -1 are the derivatives of these two sums by the branch current.
            into.add_residual(a, x[branch]);
            into.add_residual(b, -x[branch]);
            into.add_jacobian(a, branch, 1.0);
            into.add_jacobian(b, branch, -1.0);
        }
    }
}

void library_device::accept(const std::vector<double>& x, const point_context& at) {
    const auto& charges = values_[KORVI_STAMP_DYNAMIC_VALUES];
    const auto& charge_targets = targets_[KORVI_STAMP_DYNAMIC_VALUES];
    const bool keeps_charges = stamps_written(transient_kind_) & bit(KORVI_STAMP_DYNAMIC_VALUES);
    if (at.transient && keeps_charges && !charge_targets.empty()) {
        // The buffers hold whatever the last load computed, which need not belong to the accepted
        // solution, so the charges are evaluated afresh at x. This happens at the first instant
        // too, which gives the first real step its previous charges.
        evaluate(transient_kind_, x, at);
        // Copies by the number of targets, not by buffer size, since the buffer has one element
        // even when there are no charges.
        previous_charges_.assign(charges.begin(), charges.begin() + charge_targets.size());
    }
    if (requested_ > 0) evaluate(at.transient ? KORVI_EVAL_TIME_DOMAIN_OUTPUT : KORVI_EVAL_NO_DIFF_T_OUTPUT, x, at);
}

}  // namespace korvi_host
