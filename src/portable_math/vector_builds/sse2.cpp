// SLEEF's deterministic SSE2 build, which every x86-64 CPU runs.
#include <immintrin.h>
#include <sleef.h>

#include <cmath>

#include "portable_math/vector_builds/array_loops.hpp"

namespace korvi::vector_blocks {

namespace {

struct sse2_build {
    using type = __m128d;
    static constexpr std::size_t lanes = 2;
    static type load(const double* p) noexcept { return _mm_loadu_pd(p); }
    static void store(double* p, type v) noexcept { _mm_storeu_pd(p, v); }
    static void sincos(type x, double* sin, double* cos) noexcept {
        const auto both = Sleef_cinz_sincosd2_u10sse2(x);
        store(sin, both.x);
        store(cos, both.y);
        // This build's cosine of an infinite or NaN argument is a NaN with another payload than the
        // scalar call's; those lanes take the scalar call.
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
        const int not_finite = _mm_movemask_pd(_mm_cmpnlt_pd(magnitude, _mm_set1_pd(HUGE_VAL)));
        if (not_finite == 0) return;
        double lane[lanes];
        store(lane, x);
        for (std::size_t k = 0; k < lanes; ++k)
            if ((not_finite >> k) & 1) cos[k] = Sleef_sincosd1_u10purec(lane[k]).y;
    }
    static type sin(type x) noexcept { return Sleef_cinz_sind2_u10sse2(x); }
    static type atan(type x) noexcept { return Sleef_cinz_atand2_u10sse2(x); }
};

}  // namespace

const kernels sse2 = kernels_of<sse2_build>;

}  // namespace korvi::vector_blocks
