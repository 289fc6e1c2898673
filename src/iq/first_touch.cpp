#include "iq/first_touch.hpp"

#include <sys/mman.h>

#include <algorithm>

#include "iq/sample_storage.hpp"

namespace korvi::iq {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
constexpr std::uintptr_t small_page = 4096;
// Small pages fault one by one, about as slowly as a huge page is cleared per 64 of them.
constexpr std::uintptr_t small_piece = 64 * small_page;

}  // namespace

std::vector<page_piece> reserve_in_pieces(sample_vector& samples, std::size_t count) {
    reserve_samples(samples, count);
    const auto room_begin = reinterpret_cast<std::uintptr_t>(samples.data() + samples.size());
    const auto room_end = reinterpret_cast<std::uintptr_t>(samples.data() + samples.capacity());
    const std::uintptr_t begin = (room_begin + small_page - 1) & ~(small_page - 1);
    const std::uintptr_t end = room_end & ~(small_page - 1);
    std::vector<page_piece> pieces;
    if (begin >= end) return pieces;
    const std::uintptr_t first = std::min((begin + huge_page - 1) & ~(huge_page - 1), end);
    const std::uintptr_t last = std::max(end & ~(huge_page - 1), first);
    const auto split = [&pieces](std::uintptr_t from, std::uintptr_t to, std::uintptr_t size) {
        for (std::uintptr_t piece = from; piece < to; piece += size)
            pieces.push_back({piece, std::min(piece + size, to)});
    };
    split(begin, first, small_piece);
    split(first, last, huge_page);
    split(last, end, small_piece);
    return pieces;
}

void first_touch(const page_piece& piece) {
    madvise(reinterpret_cast<void*>(piece.begin), piece.end - piece.begin, MADV_POPULATE_WRITE);
}

}  // namespace korvi::iq
