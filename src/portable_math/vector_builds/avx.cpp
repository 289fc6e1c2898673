// SLEEF's deterministic AVX build, compiled for AVX; called only on CPUs that run it.
#include <immintrin.h>
#include <sleef.h>

#include "portable_math/vector_builds/array_loops.hpp"

namespace korvi::vector_blocks {

namespace {

struct avx_build {
    using type = __m256d;
    static constexpr std::size_t lanes = 4;
    static type load(const double* p) noexcept { return _mm256_loadu_pd(p); }
    static void store(double* p, type v) noexcept { _mm256_storeu_pd(p, v); }
    static void sincos(type x, double* sin, double* cos) noexcept {
        const auto both = Sleef_cinz_sincosd4_u10avx(x);
        store(sin, both.x);
        store(cos, both.y);
    }
    static type sin(type x) noexcept { return Sleef_cinz_sind4_u10avx(x); }
    static type atan(type x) noexcept { return Sleef_cinz_atand4_u10avx(x); }
};

}  // namespace

const kernels avx = kernels_of<avx_build>;

}  // namespace korvi::vector_blocks
