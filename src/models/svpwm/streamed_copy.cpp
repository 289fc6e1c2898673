/*
 * Copies doubles with non-temporal stores of three widths, one of which streamed_copy_for picks.
 * Each copy moves single values up to the first aligned address, then full vectors, then the
 * remaining singles, with c carrying the position through.
 */
#include "models/svpwm/streamed_copy.hpp"

#include <immintrin.h>

#include <bit>
#include <cstdint>

namespace korvi {

namespace {

[[gnu::always_inline]] inline void stream_one(double* to, double value) {
    _mm_stream_si64(reinterpret_cast<long long*>(to), std::bit_cast<long long>(value));
}

// The values before the first place in `to` aligned to `bytes`, one by one; answers how many.
[[gnu::always_inline]] inline int stream_head(double* to, const double* from, int count, uintptr_t bytes) {
    int c = 0;
    // The vector stores fault on an unaligned address. If `to` lies 8 bytes past a 32-byte
    // boundary, three singles reach the next one; a short copy may end here.
    for (; c < count && reinterpret_cast<uintptr_t>(to + c) % bytes != 0; ++c) stream_one(to + c, from[c]);
    return c;
}

[[gnu::always_inline]] inline void stream_tail(double* to, const double* from, int c, int count) {
    for (; c < count; ++c) stream_one(to + c, from[c]);
}

void copy_sse2(double* to, const double* from, int count) noexcept {
    int c = stream_head(to, from, count, 16);
    for (; c + 2 <= count; c += 2) _mm_stream_pd(to + c, _mm_loadu_pd(from + c));
    stream_tail(to, from, c, count);
}

[[gnu::target("avx")]] void copy_avx(double* to, const double* from, int count) noexcept {
    int c = stream_head(to, from, count, 32);
    for (; c + 4 <= count; c += 4) _mm256_stream_pd(to + c, _mm256_loadu_pd(from + c));
    stream_tail(to, from, c, count);
}

[[gnu::target("avx512f")]] void copy_avx512(double* to, const double* from, int count) noexcept {
    int c = stream_head(to, from, count, 64);
    // Only `to` is aligned, hence the unaligned load. With count 21 and a head of 3, two vectors
    // cover 3 to 18 and the tail stores 19 and 20.
    for (; c + 8 <= count; c += 8) _mm512_stream_pd(to + c, _mm512_loadu_pd(from + c));
    stream_tail(to, from, c, count);
}

}  // namespace

streamed_copy streamed_copy_for(vector_build build) noexcept {
    switch (build) {
        case vector_build::avx512: return &copy_avx512;
        case vector_build::avx: return &copy_avx;
        default: return &copy_sse2;
    }
}

}  // namespace korvi
