#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace korvi::iq {

// Values drawn evenly from −1 to 1, about half of them negative; the same for the same seed.
inline std::vector<double> random_values(std::size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> values(count);
    for (double& v : values) v = value(engine);
    return values;
}

}  // namespace korvi::iq
