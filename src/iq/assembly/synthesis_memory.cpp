/*
 * Estimates the peak memory of a synthesis and weighs it against what the process may use. The
 * estimate is summed in double, so huge symbol counts grow large instead of wrapping, and becomes
 * an integer once at the end. The budget starts from physical memory and can only be lowered by
 * the process limits. Both are plain byte counts, which the refusal compares and words for the
 * user.
 */
#include "iq/assembly/synthesis_memory.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "iq/filters/fft_filter.hpp"
#include "iq/filters/filter_form.hpp"

namespace korvi::iq {

namespace {

constexpr double bytes_per_double = 8.0;
// Index (4), symbol values (up to I and Q, 16) and amplitude (8) of one symbol.
constexpr double bytes_per_symbol = 28.0;
// One bit as text (1) and in the bit stream (4).
constexpr double bytes_per_bit = 5.0;

std::uint64_t saturating(double bytes) {
    // The threshold lies just under 2^64, about 1.845e19, so each value that reaches the cast
    // fits; a fraction of a byte counts as a whole one.
    return bytes >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(std::ceil(bytes));
}

std::uint64_t lowered_by(std::uint64_t budget, int resource) {
    struct rlimit limit {};
    // A failed query or an unlimited resource leaves the budget as it was.
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        budget = std::min<std::uint64_t>(budget, limit.rlim_cur);
    return budget;
}

// The FFT form's work memory, when the branch goes that way. Counts beyond 2^40 are cut there: the
// samples alone then need more than any machine has.
double fft_work_bytes(const synthesis_extent& extent, double samples) {
    constexpr double cut = 1099511627776.0;
    const auto taps = static_cast<std::size_t>(std::clamp(extent.tap_count, 0.0, cut));
    const auto period = static_cast<std::int32_t>(std::clamp(extent.upfactor, 1.0, 2147483647.0));
    const upsampling_method method = extent.zero_stuffing ? upsampling_method::zero_stuffing : upsampling_method::hold;
    // The same choice of form as for the filter itself, so the direct forms add nothing here.
    if (choose_filter_form(taps, method, period) != filter_form::fft) return 0.0;
    return static_cast<double>(fft_filter_bytes(taps, static_cast<std::size_t>(std::min(samples, cut))));
}

}  // namespace

std::uint64_t synthesis_bytes(const synthesis_extent& extent) {
    const double symbols = static_cast<double>(std::max<std::int64_t>(extent.symbol_count, 0));
    // 1000 symbols at upfactor 8 count as 1001 × 8 = 8008 samples; three vectors of them take
    // 192192 bytes.
    const double samples = std::ceil((symbols + 1.0) * std::max(extent.upfactor, 1.0));
    const double vectors = extent.zero_stuffing ? 4.0 : 3.0;
    return saturating(vectors * samples * bytes_per_double + std::max(extent.tap_count, 0.0) * bytes_per_double +
                      symbols * (bytes_per_symbol + bytes_per_bit * extent.bits_per_symbol) +
                      fft_work_bytes(extent, samples));
}

std::uint64_t machine_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    // sysconf gives −1 when it cannot tell; the budget is then unbounded until a process limit
    // lowers it.
    std::uint64_t budget = pages > 0 && page_size > 0
                               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size)
                               : UINT64_MAX;
    budget = lowered_by(budget, RLIMIT_AS);
    return lowered_by(budget, RLIMIT_DATA);
}

std::optional<std::string> memory_refusal(std::uint64_t needed, std::uint64_t budget) {
    // An exact fit is accepted.
    if (needed <= budget) return std::nullopt;
    return "the waveform needs " + human_bytes(needed) + " of memory, more than the " + human_bytes(budget) +
           " this process can have";
}

std::string human_bytes(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Stops at the last unit, so even UINT64_MAX stays inside the table and reads 16.0 EiB.
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace korvi::iq
