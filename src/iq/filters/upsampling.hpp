#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvi::iq {

// upChoice 0 and 1.
enum class upsampling_method { hold, zero_stuffing };

// Both write every sample of out, sample i being symbols[i / Us] where i mod Us = 0; samples past the
// last symbol are 0. Precondition: Us ≥ 1.

// Holds each symbol for Us samples.
void upsample_hold_into(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period);

// Follows each symbol by Us − 1 zeros.
void upsample_zero_stuff_into(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period);

// The same `count` samples appended to out.
void upsample_hold(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                   std::size_t count);
void upsample_zero_stuff(std::vector<double>& out, std::span<const double> symbols, std::int32_t upsampling_period,
                         std::size_t count);

}  // namespace korvi::iq
