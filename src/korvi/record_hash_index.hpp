#pragma once
// Positions in a list of records, found by the records' hashes: open addressing over a power-of-two
// table kept at most half full, so a look-up touches one or two cache lines however long the list.
// The caller compares the records behind the positions a hash names.
#include <cstdint>
#include <utility>
#include <vector>

#include "korvi/huge_page_allocator.hpp"

namespace korvi {

class record_hash_index {
public:
    // Visits the position of every record filed under `hash`.
    template <class Visit>
    void for_each_candidate(uint32_t hash, Visit visit) const {
        if (slots_.empty()) return;
        for (size_t i = hash & mask(); slots_[i].position != empty; i = (i + 1) & mask())
            if (slots_[i].position != erased && slots_[i].hash == hash) visit(slots_[i].position);
    }

    // Whether a look-up is likely to miss the cache: a table of up to 256 KB stays in the core's
    // own cache between commits, and computing a hash early only to fetch its slot would cost there.
    bool misses_cache() const { return slots_.size() > (size_t{1} << 15); }

    // Starts loading the slot where a look-up of `hash` begins, so that a miss on a large table
    // overlaps the caller's work until the look-up.
    void prefetch(uint32_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask()]);
    }

    void insert(uint32_t hash, uint32_t position) {
        if (2 * (filled_ + 1) > slots_.size()) rebuild();
        place(hash, position);
    }

    // The slot is marked erased, not emptied, so the records filed past it stay reachable.
    void erase(uint32_t hash, uint32_t position) {
        for (size_t i = hash & mask(); slots_[i].position != empty; i = (i + 1) & mask())
            if (slots_[i].position == position) {
                slots_[i].position = erased;
                --live_;
                return;
            }
    }

    // Gives the table's storage back.
    void clear() {
        slots_ = {};
        filled_ = live_ = 0;
    }

private:
    static constexpr uint32_t empty = 0xffffffffu;
    static constexpr uint32_t erased = 0xfffffffeu;  // below it, a position

    // Every byte of an empty slot is 0xff, so a new table is filled as one block.
    struct slot {
        uint32_t hash = empty;
        uint32_t position = empty;
    };

    size_t mask() const { return slots_.size() - 1; }

    void place(uint32_t hash, uint32_t position) {
        size_t i = hash & mask();
        while (slots_[i].position != empty && slots_[i].position != erased) i = (i + 1) & mask();
        if (slots_[i].position == empty) ++filled_;
        slots_[i] = slot{hash, position};
        ++live_;
    }

    // Erased slots are dropped and the table sized for more than four times the live positions, so
    // it grows fourfold as records are added (a table that doubled put its 1 MB step on small pages,
    // 1,700 page faults per 10^5 commits) but does not grow while one record is filed again and again.
    // The live slots are first packed to the front of the old table, without a branch on which of
    // them are live: that is random, and a branch mispredicted on half of them. Read in order, as the
    // table grows fourfold they go to four runs of the new one in order, so the probes find lines
    // just written.
    void rebuild() {
        size_t size = 8;
        while (size < 4 * (live_ + 1)) size *= 2;
        std::vector<slot, huge_page_allocator<slot>> grown(size);
        size_t packed = 0;
        for (const slot s : slots_) {
            slots_[packed] = s;
            packed += s.position < erased ? 1 : 0;
        }
        const std::vector<slot, huge_page_allocator<slot>> old = std::exchange(slots_, std::move(grown));
        filled_ = live_ = 0;
        for (size_t k = 0; k < packed; ++k) place(old[k].hash, old[k].position);
    }

    std::vector<slot, huge_page_allocator<slot>> slots_;
    size_t filled_ = 0;  // slots holding a position or marked erased
    size_t live_ = 0;    // slots holding a position
};

}  // namespace korvi
