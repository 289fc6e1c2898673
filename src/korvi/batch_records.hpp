#pragma once
// What a device batch stores: model entries with their runs of identical instances, runs waiting for
// the break-down, output requests, and the slot of each instance id.
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "korvi/huge_page_allocator.hpp"
#include "korvi/model_types.hpp"
#include "korvi/parameters/parameter_descriptor.hpp"
#include "korvi/record_hash_index.hpp"
#include "korvi/segmented_list.hpp"
#include "korvi_models.h"

namespace korvi {

inline constexpr uint32_t none = KORVI_NONE;
inline constexpr int32_t free_list_end = 0x7fffffff;

template <class M>
struct instance_run {
    instance_parameters<M> parameters;
    uint32_t count;
};

struct pending_placement {
    uint32_t run_index;
    uint32_t count;
    // When the run was last filed under its record: of two pending runs with equal records, new
    // instances join the one filed first.
    uint64_t filed;
};

template <class M>
struct model_entry {
    using record = instance_parameters<M>;

    model_parameters<M> parameters;
    std::vector<instance_run<M>, huge_page_allocator<instance_run<M>>> runs;
    // Pending runs in the order of their run indices (a new one lies past every index in use), found
    // by record through pending_index.
    segmented_list<std::pair<record, pending_placement>> pending;
    record_hash_index pending_index;
    uint64_t filings = 0;
    // (run index, position) of the members whose outputs the host asked for.
    std::set<std::pair<uint32_t, uint32_t>> output_requests;

    // One past every run index in use, listed or pending: new runs never share an index.
    uint32_t next_run_index() const {
        const auto listed = static_cast<uint32_t>(runs.size());
        return pending.empty() ? listed : std::max(listed, pending.back().second.run_index + 1);
    }
};

struct instance_slot {
    const void* owner = nullptr;  // the batch; null while the slot is free
    int32_t model = -1;
    int32_t run = -1;
    uint32_t position = none;  // in a free slot: the next free id
};

}  // namespace korvi
