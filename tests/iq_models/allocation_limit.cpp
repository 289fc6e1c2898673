// Kept apart from the tests, so that no caller sees malloc and free behind new and delete.
#include "iq_models/allocation_limit.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Replaces the global new and delete with malloc and free, checking each request against one
// shared limit and, while tallying is on, feeding block sizes into held and its high-water mark
// peak.
std::atomic<std::size_t> largest_allowed{std::numeric_limits<std::size_t>::max()};
std::atomic<bool> tallying{false};
std::atomic<std::ptrdiff_t> held{0};
std::atomic<std::ptrdiff_t> peak{0};

void count(void* memory, std::ptrdiff_t sign) {
    if (!tallying || memory == nullptr) return;
    // The usable size can exceed the request, but new and delete measure the same block alike, so
    // the pair cancels out.
    const std::ptrdiff_t now = held += sign * static_cast<std::ptrdiff_t>(malloc_usable_size(memory));
    // A failed exchange reloads seen, so the loop ends once peak is at least now, whichever thread
    // raised it.
    for (std::ptrdiff_t seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    if (size > largest_allowed) throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhaustion here.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        count(memory, 1);
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    // Counted before the free, since the size can only be read from a live block.
    count(memory, -1);
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }

namespace korvi_test {

allocation_limit::allocation_limit(std::size_t largest_request) { largest_allowed = largest_request; }

// Restores no limit at all, not the previous one, so limits do not nest.
allocation_limit::~allocation_limit() { largest_allowed = std::numeric_limits<std::size_t>::max(); }

allocation_tally::allocation_tally() {
    held = 0;
    peak = 0;
    tallying = true;
}

allocation_tally::~allocation_tally() { tallying = false; }

std::ptrdiff_t allocation_tally::peak_bytes() const { return peak; }

}  // namespace korvi_test
