#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace korvi::iq {

// The kernel's transparent huge page on x86-64.
inline constexpr std::size_t huge_page_size = std::size_t{2} << 20;

// std::allocator, except that an element made without a value is left unwritten: a vector of
// samples can then be sized and each sample written once, where std::vector would first zero every
// sample it is about to overwrite (a pass over the whole waveform).
template <typename T>
struct default_init_allocator {
    using value_type = T;

    default_init_allocator() = default;
    template <typename U>
    constexpr default_init_allocator(const default_init_allocator<U>&) noexcept {}

    // Room of a huge page or more starts on a huge-page boundary, so that the advice covers all of it
    // but its tail: from malloc, the small pages of a vector's unaligned head cost each commit about
    // a huge page's worth of page faults, sixty times as dear as the same bytes on a huge page.
    T* allocate(std::size_t count) {
        if (count < huge_page_size / sizeof(T)) return std::allocator<T>().allocate(count);
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(::operator new (count * sizeof(T), std::align_val_t{huge_page_size}));
    }
    void deallocate(T* memory, std::size_t count) noexcept {
        if (count < huge_page_size / sizeof(T)) return std::allocator<T>().deallocate(memory, count);
        ::operator delete (memory, std::align_val_t{huge_page_size});
    }

    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        std::construct_at(place, std::forward<Args>(args)...);
    }

    friend bool operator==(const default_init_allocator&, const default_init_allocator&) = default;
};

// The samples of a waveform's sequence: resize leaves the new samples for their writer.
using sample_vector = std::vector<double, default_init_allocator<double>>;

// Advises the kernel to back the whole huge pages inside these bytes with huge pages, which cuts the
// first-touch page faults of a large commit several-fold. It stays an advice: where the kernel
// ignores it, only the time changes.
void advise_huge_pages(const void* start, std::size_t bytes);

// Reserves room for `count` more elements in out, the untouched room advised onto huge pages.
template <typename T, typename A>
void reserve_samples(std::vector<T, A>& out, std::size_t count) {
    out.reserve(out.size() + count);
    advise_huge_pages(out.data() + out.size(), (out.capacity() - out.size()) * sizeof(T));
}

// The room for `total` elements of `size` bytes each in storage of default_init_allocator: room of a
// huge page or more (it starts on one) ends on one too when that adds at most a sixteenth. Each
// small page of a ragged tail costs about 1.8 µs to fault in and more to free, some sixty times the
// same bytes on a huge page: at 10^5 symbols the three tails of a commit cost as much as the rest.
inline std::size_t room_of_whole_huge_pages(std::size_t total, std::size_t size) {
    const std::size_t per_huge_page = huge_page_size / size;
    if (total < per_huge_page || total > std::size_t(-1) / size - per_huge_page) return total;
    const std::size_t whole = (total + per_huge_page - 1) / per_huge_page * per_huge_page;
    return whole - total <= total / 16 ? whole : total;
}

// Reserves room for `count` more elements in out as reserve_samples does, the room rounded up to
// whole huge pages where that adds little.
template <typename T>
void reserve_sample_room(std::vector<T, default_init_allocator<T>>& out, std::size_t count) {
    reserve_samples(out, room_of_whole_huge_pages(out.size() + count, sizeof(T)) - out.size());
}

// Grows out by `count` elements, in room advised onto huge pages, and answers them for their writer
// (their values are unspecified until written).
template <typename T>
std::span<T> append_unwritten(std::vector<T, default_init_allocator<T>>& out, std::size_t count) {
    reserve_sample_room(out, count);
    const std::size_t old_size = out.size();
    out.resize(old_size + count);
    return std::span<T>(out).subspan(old_size);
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
