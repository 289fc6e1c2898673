#pragma once
// Copies that bypass the cache: non-temporal stores write whole lines to memory without first reading
// them in, for results too large to stay in the cache until the host reads them. The values are the
// same bits whichever build copies them.
#include "portable_math/vector_math.hpp"

namespace korvi {

// Copies count doubles from `from` to `to` (8-byte aligned) with non-temporal stores. A caller that
// hands the results on must fence them (_mm_sfence) before it returns.
using streamed_copy = void (*)(double* to, const double* from, int count) noexcept;

// The copy with the widest stores `build` runs: 16 bytes on SSE2, 32 on AVX, 64 on AVX-512.
streamed_copy streamed_copy_for(vector_build build) noexcept;

}  // namespace korvi
