#include <gtest/gtest.h>

#include <cstdint>

#include "iq/first_touch.hpp"
#include "iq/sample_storage.hpp"

namespace korvi::iq {
namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
constexpr std::uintptr_t small_page = 4096;

// The pieces tile the whole small pages of the room in address order, one piece per huge-page frame
// (so no two threads clearing pieces share a page table), a whole frame marked huge.
TEST(first_touch, pieces_tile_the_room_one_frame_at_most) {
    for (const std::size_t samples :
         {std::size_t{100}, std::size_t{300'000}, std::size_t{800'000}, std::size_t{2'600'001}}) {
        SCOPED_TRACE(samples);
        sample_vector vector{1.0, 2.0};
        const std::vector<page_piece> pieces = reserve_in_pieces(vector, samples);
        ASSERT_GE(vector.capacity(), vector.size() + samples);
        EXPECT_EQ(vector.size(), 2u);
        const auto room_begin = reinterpret_cast<std::uintptr_t>(vector.data() + vector.size());
        const auto room_end = reinterpret_cast<std::uintptr_t>(vector.data() + vector.capacity());
        std::uintptr_t next = (room_begin + small_page - 1) & ~(small_page - 1);
        const std::uintptr_t end = room_end & ~(small_page - 1);
        for (const page_piece& piece : pieces) {
            EXPECT_EQ(piece.begin, next);
            if (piece.begin != pieces.front().begin) {
                EXPECT_EQ(piece.begin % huge_page, 0u);
            }
            ASSERT_LT(piece.begin, piece.end);
            EXPECT_EQ(piece.begin / huge_page, (piece.end - 1) / huge_page);
            EXPECT_EQ(piece.huge, piece.end - piece.begin == huge_page);
            next = piece.end;
        }
        EXPECT_EQ(next, std::max(end, (room_begin + small_page - 1) & ~(small_page - 1)));
    }
}

}  // namespace
}  // namespace korvi::iq
