/*
 * Maps symbol indices to amplitudes two apart and centred on zero.
 */
#include "iq/cpm_mapping.hpp"

namespace korvi::iq {

std::vector<double> map_cpm_symbols(std::span<const std::uint32_t> indices, double alphabet_size) {
    std::vector<double> amplitudes(indices.size());
    for (std::size_t s = 0; s < indices.size(); ++s) {
        // An alphabet of 4 gives −3, −1, 1, 3.
        amplitudes[s] = 2.0 * static_cast<double>(indices[s]) - alphabet_size + 1.0;
    }
    return amplitudes;
}

}  // namespace korvi::iq
