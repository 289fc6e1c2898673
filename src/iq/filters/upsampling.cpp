/*
 * Spreads symbols over a period of samples each, through one loop that walks the symbol starts and
 * leaves the pattern within a period to a callback. The appending forms grow the vector and run
 * the same code on the new tail.
 */
#include "iq/filters/upsampling.hpp"

#include <algorithm>
#include <cassert>

namespace korvi::iq {

namespace {

// Calls write(first sample, symbol value, samples) for every symbol that starts within out, then
// zeros the samples that no symbol covers.
template <typename write_symbol>
void upsample(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period,
              write_symbol write) {
    assert(upsampling_period >= 1);
    // With assert compiled out, a period below 1 counts as 1, so start still advances.
    const auto period = static_cast<std::size_t>(std::max(upsampling_period, 1));
    const std::size_t count = out.size();
    std::size_t start = 0;
    for (std::size_t s = 0; s < symbols.size() && start < count; ++s, start += period) {
        // The last symbol may be cut: 10 samples at period 4 are written as 4, 4 and 2.
        write(out.data() + start, symbols[s], std::min(period, count - start));
    }
    // start can end past count (12 in that case), hence the min; with only two symbols it is 8,
    // and samples 8 and 9 are zeroed.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(start, count)), out.end(), 0.0);
}

template <typename upsample_into>
void append(std::vector<double>& out, std::size_t count, upsample_into into) {
    const std::size_t old_size = out.size();
    // Resizing may move the storage, so the span is taken afterwards and symbols must not view
    // out.
    out.resize(old_size + count);
    into(std::span<double>(out).subspan(old_size));
}

}  // namespace

void upsample_hold_into(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period) {
    upsample(out, symbols, upsampling_period,
             [](double* first, double value, std::size_t samples) { std::fill(first, first + samples, value); });
}

void upsample_zero_stuff_into(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period) {
    upsample(out, symbols, upsampling_period, [](double* first, double value, std::size_t samples) {
        // samples is at least 1 here, as upsample calls only for starts inside out; at 1 the fill
        // below is empty.
        first[0] = value;
        std::fill(first + 1, first + samples, 0.0);
    });
}

void upsample_hold(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                   std::size_t count) {
    append(out, count, [&](std::span<double> part) { upsample_hold_into(part, symbols, upsampling_period); });
}

void upsample_zero_stuff(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                         std::size_t count) {
    append(out, count, [&](std::span<double> part) { upsample_zero_stuff_into(part, symbols, upsampling_period); });
}

}  // namespace korvi::iq
