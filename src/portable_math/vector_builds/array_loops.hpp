#pragma once
// The array loops of each vector build, one instantiation per build. Each build's file is compiled for
// its own instruction set, so Build is a type of that file's unnamed namespace: the loops then have
// internal linkage and the linker can never hand an AVX copy to code that runs on any CPU.
#include <cstddef>

namespace korvi::vector_blocks {

struct kernels {
    void (*sincos)(const double* x, std::size_t count, double* sin, double* cos) noexcept;
    void (*sin)(const double* x, std::size_t count, double* out) noexcept;
    void (*atan)(const double* x, std::size_t count, double* out) noexcept;
};

extern const kernels sse2;
extern const kernels avx;
extern const kernels avx512;

// Whole blocks of Build::lanes values, then the rest padded with zeros through the same call, so a
// value's bits never depend on where it stands in the array.
template <class Build>
void sincos(const double* x, std::size_t count, double* sin, double* cos) noexcept {
    std::size_t n = 0;
    for (; n + Build::lanes <= count; n += Build::lanes) Build::sincos(Build::load(x + n), sin + n, cos + n);
    if (n == count) return;
    double in[Build::lanes] = {}, s[Build::lanes], c[Build::lanes];
    for (std::size_t k = 0; n + k < count; ++k) in[k] = x[n + k];
    Build::sincos(Build::load(in), s, c);
    for (std::size_t k = 0; n + k < count; ++k) {
        sin[n + k] = s[k];
        cos[n + k] = c[k];
    }
}

template <class Build, typename Build::type (*function)(typename Build::type)>
void map(const double* x, std::size_t count, double* out) noexcept {
    std::size_t n = 0;
    for (; n + Build::lanes <= count; n += Build::lanes) Build::store(out + n, function(Build::load(x + n)));
    if (n == count) return;
    double in[Build::lanes] = {}, result[Build::lanes];
    for (std::size_t k = 0; n + k < count; ++k) in[k] = x[n + k];
    Build::store(result, function(Build::load(in)));
    for (std::size_t k = 0; n + k < count; ++k) out[n + k] = result[k];
}

template <class Build>
constexpr kernels kernels_of{&sincos<Build>, &map<Build, &Build::sin>, &map<Build, &Build::atan>};

}  // namespace korvi::vector_blocks
