/*
 * Routes each array call to one of three tables of function pointers, one per vector build. The
 * CPU is probed once, the result seeds an atomic choice, and each call reads that choice afresh,
 * so a forced build applies from the next call on.
 */
#include <atomic>

#include "portable_math/vector_builds/array_loops.hpp"
#include "portable_math/vector_math.hpp"

namespace korvi {

namespace {

// The operating system must save the wider registers too; the compiler's check covers both.
bool cpu_runs(vector_build build) noexcept {
    // Needed when the query runs before the runtime's own constructors, for instance from a static
    // initializer; repeating it is harmless.
    __builtin_cpu_init();
    switch (build) {
        case vector_build::sse2: return true;
        case vector_build::avx: return __builtin_cpu_supports("avx");
        case vector_build::avx512: return __builtin_cpu_supports("avx512f");
    }
    // Reached only by a value outside the enumerators, which force_vector_build then refuses.
    return false;
}

std::atomic<vector_build>& active() noexcept {
    // A local static is set up on first use, so callers in other static initializers find it
    // ready.
    static std::atomic<vector_build> build{detected_vector_build()};
    return build;
}

const vector_blocks::kernels& kernels() noexcept {
    // Relaxed order is enough: the choice publishes no other data.
    switch (active().load(std::memory_order_relaxed)) {
        case vector_build::avx512: return vector_blocks::avx512;
        case vector_build::avx: return vector_blocks::avx;
        case vector_build::sse2: break;
    }
    return vector_blocks::sse2;
}

}  // namespace

vector_build detected_vector_build() noexcept {
    static const vector_build best = cpu_runs(vector_build::avx512) ? vector_build::avx512
                                     : cpu_runs(vector_build::avx)  ? vector_build::avx
                                                                    : vector_build::sse2;
    return best;
}

vector_build active_vector_build() noexcept { return active().load(std::memory_order_relaxed); }

const char* vector_build_name(vector_build build) noexcept {
    switch (build) {
        case vector_build::sse2: return "sse2";
        case vector_build::avx: return "avx";
        case vector_build::avx512: return "avx512fnofma";
    }
    return "unknown";
}

bool force_vector_build(vector_build build) noexcept {
    // Checked before the store, because an unsupported build would stop at an illegal instruction.
    if (!cpu_runs(build)) return false;
    active().store(build, std::memory_order_relaxed);
    return true;
}

void portable_sincos(const double* x, std::size_t count, double* sin, double* cos) noexcept {
    kernels().sincos(x, count, sin, cos);
}

void portable_sin(const double* x, std::size_t count, double* out) noexcept { kernels().sin(x, count, out); }

void portable_atan(const double* x, std::size_t count, double* out) noexcept { kernels().atan(x, count, out); }

}  // namespace korvi
