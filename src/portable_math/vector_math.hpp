#pragma once
// The portable transcendental functions over arrays. SLEEF's deterministic vector builds for SSE2, AVX
// and AVX-512 use no fused multiply-add and give the same bits as the scalar calls of portable_math.hpp
// on every input, so the choice of build changes only the time. The best build the CPU runs is chosen
// once; no build that uses FMA is ever taken.
#include <cstddef>

namespace korvi {

enum class vector_build : unsigned char { sse2, avx, avx512 };

// The widest build this CPU and its operating system run.
vector_build detected_vector_build() noexcept;
// The build the array functions take: the detected one unless a test forced another.
vector_build active_vector_build() noexcept;
// SLEEF's name of the build: "sse2", "avx" or "avx512fnofma".
const char* vector_build_name(vector_build build) noexcept;
// Test hook: every later array call takes `build`. False, and nothing changes, when the CPU cannot
// run it.
bool force_vector_build(vector_build build) noexcept;

// For n < count: sin[n] = portable_sincos(x[n]).sin and cos[n] its cosine. sin or cos may be x.
void portable_sincos(const double* x, std::size_t count, double* sin, double* cos) noexcept;
// out[n] = portable_sin(x[n]) and portable_atan(x[n]); out may be x.
void portable_sin(const double* x, std::size_t count, double* out) noexcept;
void portable_atan(const double* x, std::size_t count, double* out) noexcept;

}  // namespace korvi
