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

// An empty vector's room of a huge page or more ends on a huge page too where that adds at most a
// sixteenth, so that no ragged tail of small pages is left to fault in; other rooms are not rounded.
// The same on several threads and on one.
TEST(first_touch, room_of_a_huge_page_or_more_is_whole_huge_pages_where_little_is_added) {
    constexpr std::size_t per_page = huge_page / sizeof(double);
    const struct {
        std::size_t samples;
        std::size_t huge_pages;  // 0: left as asked
    } cases[] = {{100, 0},      {per_page - 1, 0}, {per_page, 1}, {8 * per_page + 1, 0}, {16 * per_page + 1, 17},
                 {1'000'000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        sample_vector vector;
        const std::vector<page_piece> pieces = reserve_in_pieces(vector, c.samples);
        // A vector appended to on one thread gets the same room.
        sample_vector appended;
        append_unwritten(appended, c.samples);
        EXPECT_EQ(appended.capacity(), vector.capacity());
        if (c.huge_pages == 0) {
            EXPECT_EQ(vector.capacity(), c.samples);
            continue;
        }
        EXPECT_EQ(vector.capacity() * sizeof(double), c.huge_pages * huge_page);
        ASSERT_EQ(pieces.size(), c.huge_pages);
        for (const page_piece& piece : pieces) EXPECT_TRUE(piece.huge);
    }
}

}  // namespace
}  // namespace korvi::iq
