/*
 * Runs a requested number of multiply-adds on doubles for a caller to time. One template holds the
 * loop, and three wrappers instantiate it for 16-, 32- and 64-byte vectors. The CPU's features
 * pick the wrapper at run time, so one binary serves machines with and without AVX.
 */
#include "multiply_add_rate.hpp"

#include <array>

// The vector helpers have internal linkage and are inlined: no vector crosses an ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace korvi_test {

namespace {

typedef double pair __attribute__((vector_size(16)));
typedef double quad __attribute__((vector_size(32)));
typedef double octet __attribute__((vector_size(64)));

// A row of taps times one broadcast value into each of 8 sums, as the filter's inner loop does.
constexpr std::size_t sums = 8;
constexpr std::size_t values = 512;

// Must be inlined: the body then takes on the instruction set of the wrapper that calls it.
template <typename group>
[[gnu::always_inline]] inline double run(std::size_t count) {
    constexpr std::size_t lanes = sizeof(group) / sizeof(double);
    static std::array<double, values> input = [] {
        std::array<double, values> v{};
        for (std::size_t n = 0; n < values; ++n) v[n] = 1.0 / static_cast<double>(n + 1);
        return v;
    }();
    group taps[sums], total[sums];
    for (std::size_t k = 0; k < sums; ++k) {
        for (std::size_t l = 0; l < lanes; ++l) {
            taps[k][l] = 0.5 + static_cast<double>(k * lanes + l) * 1e-3;
            total[k][l] = 0.0;
        }
    }
    // With four lanes a step does 32 multiply-adds, so a count of 100 takes 4 steps and does 128;
    // a count of 0 takes none.
    const std::size_t steps = (count + sums * lanes - 1) / (sums * lanes);
    for (std::size_t s = 0; s < steps; ++s) {
        const double value = input[s % values];
        // No sum depends on another, so their additions can overlap instead of waiting on one
        // chain.
        for (std::size_t k = 0; k < sums; ++k) total[k] += taps[k] * value;
    }
    double answer = 0.0;
    for (std::size_t k = 0; k < sums; ++k) {
        for (std::size_t l = 0; l < lanes; ++l) answer += total[k][l];
    }
    return answer;
}

double run_sse2(std::size_t count) { return run<pair>(count); }
[[gnu::target("avx")]] double run_avx(std::size_t count) { return run<quad>(count); }
[[gnu::target("avx512f")]] double run_avx512(std::size_t count) { return run<octet>(count); }

}  // namespace

double multiply_adds(std::size_t count) {
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    static const bool avx = __builtin_cpu_supports("avx");
    return avx512 ? run_avx512(count) : avx ? run_avx(count) : run_sse2(count);
}

// Tests in the same order as multiply_adds; a different order would name a build that did not run.
const char* multiply_add_build() {
    return __builtin_cpu_supports("avx512f") ? "avx512f" : __builtin_cpu_supports("avx") ? "avx" : "sse2";
}

}  // namespace korvi_test
