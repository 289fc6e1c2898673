#pragma once
// How instances are filed into runs: committed instances wait in pending runs of equal records, a
// modified run is filed again, a detached member gets a run of its own, and the break-down moves
// every pending run into the runs list at its run index. Counts and ordinals see listed runs only.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "korvi/batch_records.hpp"
#include "korvi/parameters/error_manager.hpp"
#include "korvi/parameters/message_path.hpp"

namespace korvi {

// The position in entry.pending of run `run_index`, or none while that run is not pending.
template <class M>
uint32_t pending_position(const model_entry<M>& entry, uint32_t run_index) {
    size_t low = 0, high = entry.pending.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (entry.pending[middle].second.run_index < run_index)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == entry.pending.size() || entry.pending[low].second.run_index != run_index) return none;
    return static_cast<uint32_t>(low);
}

// Files pending run `position`, whose placement is `placement`, under its record's hash `hash`
// as the latest filed.
template <class M>
void file_pending(model_entry<M>& entry, pending_placement& placement, uint32_t position, uint32_t hash) {
    placement.filed = entry.filings++;
    entry.pending_index.insert(hash, position);
}

// Where a newly committed instance goes: (run index, position).
template <class M>
std::pair<uint32_t, uint32_t> place_instance(model_entry<M>& entry, const instance_parameters<M>& parameters) {
    using descriptor = parameter_descriptor<instance_parameters<M>>;
    // Trailing empty runs go only while nothing is pending, so a pending run index is never reissued.
    if (entry.pending.empty())
        while (!entry.runs.empty() && entry.runs.back().count == 0) entry.runs.pop_back();
    pending_placement* found = nullptr;
    const uint32_t hash = descriptor::hash(parameters);
    entry.pending_index.for_each_candidate(hash, [&](uint32_t position) {
        auto& [stored, placement] = entry.pending[position];
        if ((found == nullptr || placement.filed < found->filed) && descriptor::equal(stored, parameters))
            found = &placement;
    });
    if (found != nullptr) return {found->run_index, found->count++};
    const uint32_t run_index = entry.next_run_index();
    auto& added =
        entry.pending.emplace_back(parameters, pending_placement{.run_index = run_index, .count = 1, .filed = 0});
    file_pending(entry, added.second, static_cast<uint32_t>(entry.pending.size() - 1), hash);
    return {run_index, 0};
}

// Every member of the run sees the change; a pending run is filed again under its new record.
template <class M>
void store_modified(model_entry<M>& entry, uint32_t run_index, const instance_parameters<M>& parameters) {
    if (const uint32_t position = pending_position(entry, run_index); position != none) {
        using descriptor = parameter_descriptor<instance_parameters<M>>;
        auto& [stored, placement] = entry.pending[position];
        entry.pending_index.erase(descriptor::hash(stored), position);
        stored = parameters;
        file_pending(entry, placement, position, descriptor::hash(parameters));
        return;
    }
    if (run_index < entry.runs.size()) entry.runs[run_index].parameters = parameters;
}

// The record of run `run`, in the runs list or still pending; null when there is none.
template <class M>
const instance_parameters<M>* run_record(const model_entry<M>& entry, uint32_t run) {
    if (const uint32_t position = pending_position(entry, run); position != none) return &entry.pending[position].first;
    return run < entry.runs.size() ? &entry.runs[run].parameters : nullptr;
}

// One member leaves listed run `run` (of more than one member) for a new run of its own, whose index
// it answers. The new run lies past any pending run index, so the pending runs keep their places.
template <class M>
uint32_t split_off_member(model_entry<M>& entry, size_t run) {
    entry.runs[run].count -= 1;
    const uint32_t new_run = entry.next_run_index();
    entry.runs.resize(new_run, instance_run<M>{instance_parameters<M>{}, 0});
    entry.runs.push_back(instance_run<M>{entry.runs[run].parameters, 1});
    return new_run;
}

// Moves every pending run into the runs list at its run index; answers the number of runs.
template <class M>
uint32_t list_pending_runs(std::vector<model_entry<M>>& entries) {
    uint32_t run_total = 0;
    for (auto& entry : entries) {
        const uint32_t length = entry.next_run_index();
        entry.runs.resize(length, instance_run<M>{instance_parameters<M>{}, 0});
        for (auto& [parameters, placement] : entry.pending)
            entry.runs[placement.run_index] = instance_run<M>{std::move(parameters), placement.count};
        entry.pending = {};
        entry.pending_index.clear();
        run_total += static_cast<uint32_t>(entry.runs.size());
    }
    return run_total;
}

// The members of the runs lists; pending runs do not count.
template <class M>
uint32_t listed_members(const std::vector<model_entry<M>>& entries) {
    uint32_t total = 0;
    for (const auto& entry : entries)
        for (const auto& run : entry.runs) total += run.count;
    return total;
}

// The flat position of member `position` of run `run` of entry `model`, over the runs lists.
template <class M>
uint32_t member_ordinal(const std::vector<model_entry<M>>& entries, size_t model, size_t run, uint32_t position) {
    uint32_t ordinal = 0;
    for (size_t m = 0; m < model; ++m)
        for (const auto& listed : entries[m].runs) ordinal += listed.count;
    const auto& runs = entries[model].runs;
    const size_t before = std::min(runs.size(), run);
    for (size_t r = 0; r < before; ++r) ordinal += runs[r].count;
    return ordinal + position;
}

// The break-down the host announces: every pending run is listed, then two messages report the
// batch's shape.
template <class M>
void break_down(std::string_view model_name, std::vector<model_entry<M>>& entries) {
    const uint32_t run_total = list_pending_runs(entries);
    error_manager_proxy& manager = the_error_manager();
    const auto category = static_cast<uint32_t>(manager.register_category("device_batch", 0));
    emit_through(manager, category, severity_information, "$1 batch break down...", {model_name});
    emit_through(manager, category, severity_information,
                 "number of model entries = $1, number of inst runs = $2, total inst = $3",
                 {static_cast<uint64_t>(entries.size()), run_total, listed_members(entries)});
}

}  // namespace korvi
