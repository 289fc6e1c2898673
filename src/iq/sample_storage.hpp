#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace korvi::iq {

// Advises the kernel to back the whole huge pages inside these bytes with huge pages, which cuts the
// first-touch page faults of a large commit several-fold. It stays an advice: where the kernel
// ignores it, only the time changes.
void advise_huge_pages(const void* start, std::size_t bytes);

// Reserves room for `count` more elements in out, the untouched room advised onto huge pages.
template <typename T>
void reserve_samples(std::vector<T>& out, std::size_t count) {
    out.reserve(out.size() + count);
    advise_huge_pages(out.data() + out.size(), (out.capacity() - out.size()) * sizeof(T));
}

// Samples appended through a small buffer that stays in the first-level cache: out never holds
// zeros that are overwritten next, and nothing larger than the buffer is ever allocated for them.
inline constexpr std::size_t append_chunk = 512;

// Appends `count` samples; fill(chunk, first) writes the samples first .. first + chunk.size() − 1,
// counted from the first appended one.
template <typename T, typename fill_chunk>
void append_in_chunks(std::vector<T>& out, std::size_t count, fill_chunk fill) {
    reserve_samples(out, count);
    std::array<T, append_chunk> chunk;
    for (std::size_t first = 0; first < count; first += append_chunk) {
        const std::size_t size = std::min(append_chunk, count - first);
        fill(std::span<T>(chunk.data(), size), first);
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size));
    }
}

}  // namespace korvi::iq
