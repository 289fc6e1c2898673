#include "iq/symbols/cpm_mapping.hpp"

#include "iq/sample_storage.hpp"

namespace korvi::iq {

std::vector<double> map_cpm_symbols(std::span<const std::uint32_t> indices, double alphabet_size) {
    std::vector<double> amplitudes;
    reserve_samples(amplitudes, indices.size());
    for (const std::uint32_t m : indices) {
        amplitudes.push_back(2.0 * static_cast<double>(m) - alphabet_size + 1.0);
    }
    return amplitudes;
}

}  // namespace korvi::iq
