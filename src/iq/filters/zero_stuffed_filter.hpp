#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace korvi::iq {

// fir_filter_in_place over a zero-stuffed input without forming it, appending `count` outputs to out:
// the input is `lead` zeros, then each symbol followed by Us − 1 zeros, then zeros up to count. Only
// every Us-th input is non-zero, so each output sums only the taps that meet a symbol, in the same tap
// order and from the same +0.0; the zero products it leaves out cannot change a sum, so the result is
// bit for bit the direct form's. Each output is multiplied by gain after its sum.
// Preconditions: Us ≥ 1, finite taps.
//
// The filter is built for three instruction sets and uses the widest the CPU has; all perform the
// same operations in the same order, so the bits do not depend on the choice. A build the CPU lacks
// falls back to the widest it has.
enum class filter_build { widest, sse2, avx2, avx512 };

void filter_zero_stuffed(std::vector<double>& out, std::size_t count, std::span<const double> symbols,
                         std::int32_t upsampling_period, std::size_t lead, std::span<const double> taps, double gain,
                         filter_build build = filter_build::widest);

// Symbols first .. first + values.size() − 1 of a filter's input.
struct symbol_window {
    std::span<const double> values;
    std::size_t first = 0;
};

// The same outputs in any order and on any thread: outputs first .. first + count − 1 (the lead's
// zeros counted) are written to out[0 .. count), each with the bits filter_zero_stuffed gives it.
// Holds the symbols and taps by reference, or only the symbol count, the symbols then coming in
// windows with each call.
class zero_stuffed_filter {
public:
    zero_stuffed_filter(std::span<const double> symbols, std::int32_t upsampling_period, std::size_t lead,
                        std::span<const double> taps, double gain, filter_build build = filter_build::widest);
    zero_stuffed_filter(std::size_t symbol_count, std::int32_t upsampling_period, std::size_t lead,
                        std::span<const double> taps, double gain, filter_build build = filter_build::widest);
    ~zero_stuffed_filter();

    // From the symbols given at construction.
    void fill(double* out, std::size_t first, std::size_t count) const;
    // From a window that holds at least symbols_met(first, count).
    void fill(double* out, std::size_t first, std::size_t count, const symbol_window& window) const;
    // The symbols [first, second) that outputs first .. first + count − 1 meet; none inside the lead.
    std::pair<std::size_t, std::size_t> symbols_met(std::size_t first, std::size_t count) const;

    // filter_zero_stuffed: the first `count` outputs appended to out.
    void append(std::vector<double>& out, std::size_t count) const;

private:
    struct input;
    std::unique_ptr<const input> input_;
    std::span<const double> symbols_;
    std::size_t lead_;
    double gain_;
    filter_build build_;  // the one used: never widest
};

}  // namespace korvi::iq
