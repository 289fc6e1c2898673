// The non-temporal copies of every build the CPU runs: the same bits at every alignment and length,
// and nothing written around them.
#include "models/svpwm/streamed_copy.hpp"

#include <gtest/gtest.h>
#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

using korvi::vector_build;

// The vector build is state shared by the whole process, so every case forces its own before the
// body runs and puts the detected one back afterwards; a build left forced would leak into later
// tests.
class streamed_copies : public testing::TestWithParam<vector_build> {
protected:
    void SetUp() override {
        if (!korvi::force_vector_build(GetParam())) GTEST_SKIP() << "this CPU does not run the build";
    }
    void TearDown() override { korvi::force_vector_build(korvi::detected_vector_build()); }
};

TEST_P(streamed_copies, copy_every_alignment_and_length_bit_for_bit) {
    const korvi::streamed_copy copy = korvi::streamed_copy_for(korvi::active_vector_build());
    std::vector<uint64_t> from(48);
    // The step is odd, so its multiples modulo 2^64 differ from each other and a word copied to
    // the wrong place shows up.
    for (uint64_t n = 0; n < from.size(); ++n) from[n] = 0x8000000000000000u + 0x0123456789abcdefu * (n + 1);
    from[3] = std::bit_cast<uint64_t>(-0.0);
    from[5] = 0x7ff4000000000001u;  // a signalling NaN's payload is copied too
    constexpr uint64_t marker = 0x5555555555555555u;
    // Aligned to 64 bytes, so offsets 0 to 7 reach each double position in a cache line. The
    // furthest write ends at 7 + 40 = 47, which leaves 17 marker words behind it.
    alignas(64) uint64_t to[64];
    for (int offset = 0; offset < 8; ++offset)
        for (int count = 0; count <= 40; ++count) {
            for (uint64_t& x : to) x = marker;
            copy(reinterpret_cast<double*>(to + offset), reinterpret_cast<const double*>(from.data()), count);
            // Non-temporal stores are weakly ordered; the fence completes them before the checks
            // read.
            _mm_sfence();
            for (int n = 0; n < 64; ++n) {
                const bool inside = n >= offset && n < offset + count;
                // Compared as integers: as doubles, -0.0 would equal 0.0 and a NaN would not equal
                // itself.
                ASSERT_EQ(to[n], inside ? from[n - offset] : marker) << "offset " << offset << " count " << count;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(each, streamed_copies,
                         testing::Values(vector_build::sse2, vector_build::avx, vector_build::avx512),
                         [](const testing::TestParamInfo<vector_build>& build) {
                             return std::string(korvi::vector_build_name(build.param));
                         });

}  // namespace
