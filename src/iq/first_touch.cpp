#include "iq/first_touch.hpp"

#include <sys/mman.h>

#include <algorithm>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

namespace {

constexpr std::uintptr_t huge_page = huge_page_size;
constexpr std::uintptr_t small_page = 4096;

}  // namespace

std::vector<page_piece> reserve_in_pieces(sample_vector& samples, std::size_t count) {
    reserve_sample_room(samples, count);
    const auto room_begin = reinterpret_cast<std::uintptr_t>(samples.data() + samples.size());
    const auto room_end = reinterpret_cast<std::uintptr_t>(samples.data() + samples.capacity());
    const std::uintptr_t begin = (room_begin + small_page - 1) & ~(small_page - 1);
    const std::uintptr_t end = room_end & ~(small_page - 1);
    std::vector<page_piece> pieces;
    // One piece per huge-page frame: small pages of one frame share one page table, whose lock makes
    // threads that fault in the same frame wait for each other (about twice the time on four threads).
    for (std::uintptr_t piece = begin; piece < end; piece = (piece + huge_page) & ~(huge_page - 1)) {
        const std::uintptr_t piece_end = std::min((piece + huge_page) & ~(huge_page - 1), end);
        pieces.push_back({piece, piece_end, piece_end - piece == huge_page});
    }
    return pieces;
}

void first_touch(const page_piece& piece) {
    madvise(reinterpret_cast<void*>(piece.begin), piece.end - piece.begin, MADV_POPULATE_WRITE);
}

}  // namespace korvi::iq
