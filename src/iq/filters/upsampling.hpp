#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvi::iq {

// upChoice 0 and 1.
enum class upsampling_method { hold, zero_stuffing };

// Both append `count` samples to out, sample i (counted from the first appended) being symbols[i / Us]
// where i mod Us = 0. Appending lets a caller build a branch in storage it has only reserved, without
// first zeroing it. Samples past the last symbol are 0. Precondition: Us ≥ 1.

// Holds each symbol for Us samples.
void upsample_hold(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                   std::size_t count);

// Follows each symbol by Us − 1 zeros.
void upsample_zero_stuff(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                         std::size_t count);

}  // namespace korvi::iq
