#pragma once

#include <cstdint>
#include <optional>

#include "iq/diagnostic.hpp"

namespace korvi::iq {

struct symbol_count {
    std::int32_t bits_per_symbol = 0;  // k = ceil(ln M / ln 2)
    std::int32_t symbol_count = 0;     // N_sym = trunc(|stop time| / (k / Fb) + 1)
    // Set when k, N_sym, the needed bits N_sym × k or the samples (N_sym + 1) × upfactor do not fit a
    // 32-bit signed integer; the extra symbol leaves room for a quadrature delay of up to one symbol.
    std::optional<diagnostic> error;
};

// Preconditions (checked by validation): M > 1, Fb > 0, upfactor > 0. A stop time of 0 gives one symbol.
// k = ceil(log2 M). The base-2 logarithm is exact for powers of two, where ln M / ln 2 can land just
// above the integer (M = 2^29 would give 30 bits).
double bits_per_symbol(double alphabet_size);

symbol_count count_symbols(double alphabet_size, double bit_rate, double stop_time, double upfactor);

}  // namespace korvi::iq
