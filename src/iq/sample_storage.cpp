#include "iq/sample_storage.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace korvi::iq {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;

}  // namespace

void reserve_samples(std::vector<double>& out, std::size_t count) {
    out.reserve(out.size() + count);
    const std::size_t bytes = (out.capacity() - out.size()) * sizeof(double);
    // Only the whole huge pages inside the untouched part: the advice never reaches memory it does not
    // own, and a request smaller than a huge page is left alone.
    const auto start = reinterpret_cast<std::uintptr_t>(out.data() + out.size());
    const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (start + bytes) & ~(huge_page - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

}  // namespace korvi::iq
