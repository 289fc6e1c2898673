#include "iq/assembly/iq_waveform.hpp"

#include <algorithm>

#include "portable_math/vector_math.hpp"

// The vector helpers below have internal linkage and are inlined: no vector crosses an ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace korvi::iq {

namespace {

typedef double pair __attribute__((vector_size(2 * sizeof(double))));
typedef double quad __attribute__((vector_size(4 * sizeof(double))));
typedef double octet __attribute__((vector_size(8 * sizeof(double))));

// (base + n) × sample_period for n < count, base + n in double: exact, as both are integers far below
// 2^53, so the offsets counted in double lanes give the bits of the index converted one by one, on
// every instruction set, and any split into pieces gives the same bits.
template <typename group>
[[gnu::always_inline]] inline void grid_piece(double* out, std::size_t count, double base, double sample_period) {
    constexpr std::size_t lanes = sizeof(group) / sizeof(double);
    group offset;
    for (std::size_t l = 0; l < lanes; ++l) offset[l] = static_cast<double>(l);
    std::size_t n = 0;
    for (; n + lanes <= count; n += lanes, offset += static_cast<double>(lanes)) {
        const group time = (base + offset) * sample_period;
        __builtin_memcpy(out + n, &time, sizeof time);
    }
    for (; n < count; ++n) out[n] = (base + static_cast<double>(n)) * sample_period;
}

void grid_sse2(double* out, std::size_t count, double base, double sample_period) {
    grid_piece<pair>(out, count, base, sample_period);
}

[[gnu::target("avx")]] void grid_avx(double* out, std::size_t count, double base, double sample_period) {
    grid_piece<quad>(out, count, base, sample_period);
}

[[gnu::target("avx512f")]] void grid_avx512(double* out, std::size_t count, double base, double sample_period) {
    grid_piece<octet>(out, count, base, sample_period);
}

}  // namespace

void build_time_grid(iq_waveform& waveform) {
    build_time_grid(waveform.times, waveform.i_samples.size(), waveform.sample_period);
}

void build_time_grid(sample_vector& times, std::size_t count, double sample_period) {
    times.clear();
    fill_time_grid(append_unwritten(times, count), 0, sample_period);
}

void fill_time_grid(std::span<double> out, std::size_t first, double sample_period) {
    const auto grid = [] {
        switch (active_vector_build()) {
            case vector_build::avx512: return grid_avx512;
            case vector_build::avx: return grid_avx;
            default: return grid_sse2;
        }
    }();
    grid(out.data(), out.size(), static_cast<double>(first), sample_period);
}

}  // namespace korvi::iq
