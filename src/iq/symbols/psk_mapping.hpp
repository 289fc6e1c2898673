#pragma once

#include <cstdint>
#include <span>

#include "iq/symbols/iq_symbols.hpp"

namespace korvi::iq {

// Point of index m: √0.5 × (cos θ, sin θ) with θ = m × 6.28318 / M + offset_phase.
iq_symbols map_psk_symbols(std::span<const std::uint32_t> indices, double alphabet_size, double offset_phase);

}  // namespace korvi::iq
