#pragma once
// Copies that bypass the cache: non-temporal stores write whole lines to memory without first reading
// them in, for results too large to stay in the cache until the host reads them. The values are the
// same bits whichever build copies them.
#include <cstdint>

#include "portable_math/vector_math.hpp"

namespace korvi {

// Copies count doubles from `from` to `to` (8-byte aligned) with non-temporal stores. A caller that
// hands the results on must fence them (_mm_sfence) before it returns.
using streamed_copy = void (*)(double* to, const double* from, int count) noexcept;

// The copy with the widest stores `build` runs: 16 bytes on SSE2, 32 on AVX, 64 on AVX-512.
streamed_copy streamed_copy_for(vector_build build) noexcept;

// Streams the whole cache lines of to[0, count) and stores the values of a partial line at its start
// through the cache: the writes beside them, which complete that line, came too late for the
// write-combining buffers. Answers where the partial line at its end begins (count if none); the
// caller stores from there.
inline int stream_whole_lines(streamed_copy copy, double* to, const double* from, int count) {
    constexpr uintptr_t line = 64;
    const auto on_line = [&](int c) { return reinterpret_cast<uintptr_t>(to + c) % line == 0; };
    int head = 0;
    while (head < count && !on_line(head)) ++head;
    int tail = count;
    while (tail > head && !on_line(tail)) --tail;
    for (int c = 0; c < head; ++c) to[c] = from[c];
    copy(to + head, from + head, tail - head);
    return tail;
}

}  // namespace korvi
