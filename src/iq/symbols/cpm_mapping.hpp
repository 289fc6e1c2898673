#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace korvi::iq {

// Amplitude of index m: 2m − M + 1, so the alphabet runs −(M − 1), −(M − 3), .., M − 1.
std::vector<double> map_cpm_symbols(std::span<const std::uint32_t> indices, double alphabet_size);

}  // namespace korvi::iq
