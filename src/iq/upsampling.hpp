#pragma once

#include <cstdint>
#include <span>

namespace korvi::iq {

// upChoice 0 and 1.
enum class upsampling_method { hold, zero_stuffing };

// out[i] = symbols[i / Us]: each symbol held for Us samples. Samples past the last whole symbol are 0.
// Precondition: Us ≥ 1.
void upsample_hold(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period);

// out[i] = symbols[i / Us] where i mod Us = 0, else 0. Precondition: Us ≥ 1.
void upsample_zero_stuff(std::span<double> out, std::span<const double> symbols, std::int32_t upsampling_period);

}  // namespace korvi::iq
