#pragma once
// Clearing fresh pages is most of a large commit's cost, and the kernel does it on whichever thread
// writes a page first. A waveform built on several threads has the kernel map and clear its room in
// pieces on all of them before any sample is written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

// Pages [begin, end) of a vector's unwritten room.
struct page_piece {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool huge = false;  // one whole huge page
};

// Reserves room for `count` more samples as reserve_sample_room does and lists its pages in address order, one piece
// per huge-page frame they lie in: a whole huge page, or the small pages before and after them. The small pages at the
// room's very ends may hold other allocations and are left out.
std::vector<page_piece> reserve_in_pieces(sample_vector& samples, std::size_t count);

// Has the kernel map and clear the piece's pages now, on the calling thread. Nothing is written as
// far as the program is concerned, so the contents do not change; a kernel without the call only
// loses the time.
void first_touch(const page_piece& piece);

}  // namespace korvi::iq
