/*
 * Takes the smallest of physical memory and two process limits as the budget, and turns byte
 * counts into short text.
 */
#include "memory_budget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace korvi_host {
namespace {

// Uses the soft limit, the one the kernel enforces; an unlimited resource or a failed query leaves
// the budget as it was.
std::uint64_t lowered_by(std::uint64_t budget, int resource) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        budget = std::min<std::uint64_t>(budget, limit.rlim_cur);
    return budget;
}

}  // namespace

std::uint64_t process_memory_bytes() {
    // sysconf gives -1 for a value it cannot determine; the budget then starts at the largest
    // number and only the limits bound it.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    std::uint64_t budget = pages > 0 && page_size > 0
                               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size)
                               : UINT64_MAX;
    return lowered_by(lowered_by(budget, RLIMIT_AS), RLIMIT_DATA);
}

std::string byte_text(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // 3145728 bytes enter as 3072 KiB and leave as 3.0 MiB. The second condition keeps the index
    // inside the table.
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace korvi_host
