#pragma once

#include <cstddef>

namespace korvi_test {

// `count` (rounded up to whole vectors) multiplications each followed by an addition, no fused
// multiply-add, in the widest vectors this CPU runs, in independent sums over values in the
// first-level cache: the rate the filter's multiply-adds cannot beat. Answers the sums' total, so
// that nothing is left out.
double multiply_adds(std::size_t count);

// The instruction set multiply_adds runs: "avx512f", "avx" or "sse2".
const char* multiply_add_build();

}  // namespace korvi_test
