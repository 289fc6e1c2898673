#pragma once
// The slots of a batch's instance ids and the list of freed ids, which new instances take first.
#include <cstdint>

#include "korvi/batch_records.hpp"
#include "korvi/segmented_list.hpp"

namespace korvi {

class instance_table {
public:
    // An id for a new instance, its slot unset: a freed id when there is one, else a new slot.
    uint32_t take() {
        if (free_head_ == free_list_end) {
            slots_.emplace_back();
            return static_cast<uint32_t>(slots_.size() - 1);
        }
        const auto id = static_cast<uint32_t>(free_head_);
        free_head_ = static_cast<int32_t>(slots_[id].position);
        slots_[id] = instance_slot{};
        return id;
    }

    // Frees the slot and puts its id at the head of the free list.
    void release(uint32_t id) {
        slots_[id] = instance_slot{};
        slots_[id].position = static_cast<uint32_t>(free_head_);
        free_head_ = static_cast<int32_t>(id);
    }

    // The slot the id names, or null past the end of the table.
    const instance_slot* find(const uint32_t* id) const {
        return id != nullptr && *id < slots_.size() ? &slots_[*id] : nullptr;
    }
    instance_slot* find(const uint32_t* id) { return id != nullptr && *id < slots_.size() ? &slots_[*id] : nullptr; }

    instance_slot& operator[](uint32_t id) { return slots_[id]; }

    // The slot of a committed instance of `owner`, whose model entries are `entries`.
    template <class Entries>
    const instance_slot* live(const uint32_t* id, const void* owner, const Entries& entries) const {
        const instance_slot* slot = find(id);
        if (slot == nullptr || slot->owner != owner || slot->model < 0 || slot->run < 0) return nullptr;
        if (static_cast<size_t>(slot->model) >= entries.size()) return nullptr;
        return slot;
    }

    // The same, for an instance that sits in a run of its entry's runs list.
    template <class Entries>
    instance_slot* listed(const uint32_t* id, const void* owner, const Entries& entries) {
        const instance_slot* slot = live(id, owner, entries);
        if (slot == nullptr || slot->position == none) return nullptr;
        const auto& runs = entries[static_cast<size_t>(slot->model)].runs;
        if (static_cast<size_t>(slot->run) >= runs.size()) return nullptr;
        if (slot->position >= runs[static_cast<size_t>(slot->run)].count) return nullptr;
        return &slots_[*id];
    }

    // The members of `owner`'s run (model, run) behind a removed position move up by one; the scan
    // stops once `followers` of them have moved.
    void close_gap(const void* owner, int32_t model, int32_t run, uint32_t position, uint32_t followers) {
        for (auto& other : slots_) {
            if (followers == 0) break;
            if (other.owner == owner && other.model == model && other.run == run && other.position != none &&
                other.position > position) {
                other.position -= 1;
                --followers;
            }
        }
    }

private:
    segmented_list<instance_slot> slots_;
    int32_t free_head_ = free_list_end;
};

}  // namespace korvi
