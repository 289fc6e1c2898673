#include "iq/sample_storage.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace korvi::iq {

namespace {

constexpr std::uintptr_t huge_page = huge_page_size;

}  // namespace

void advise_huge_pages(const void* start, std::size_t bytes) {
    // Only the whole huge pages inside: the advice never reaches memory the caller does not own, and
    // fewer bytes than a huge page are left alone.
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(huge_page - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

}  // namespace korvi::iq
