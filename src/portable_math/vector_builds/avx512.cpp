// SLEEF's deterministic AVX-512 build without FMA, compiled for AVX-512F; called only on CPUs that run it.
#include <immintrin.h>
#include <sleef.h>

#include "portable_math/vector_builds/array_loops.hpp"

namespace korvi::vector_blocks {

namespace {

struct avx512_build {
    using type = __m512d;
    static constexpr std::size_t lanes = 8;
    static type load(const double* p) noexcept { return _mm512_loadu_pd(p); }
    static void store(double* p, type v) noexcept { _mm512_storeu_pd(p, v); }
    static void sincos(type x, double* sin, double* cos) noexcept {
        const auto both = Sleef_cinz_sincosd8_u10avx512fnofma(x);
        store(sin, both.x);
        store(cos, both.y);
    }
    static type sin(type x) noexcept { return Sleef_cinz_sind8_u10avx512fnofma(x); }
    static type atan(type x) noexcept { return Sleef_cinz_atand8_u10avx512fnofma(x); }
};

}  // namespace

const kernels avx512 = kernels_of<avx512_build>;

}  // namespace korvi::vector_blocks
