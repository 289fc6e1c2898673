#include "iq/bits/crt_random.hpp"

#include <cmath>

namespace korvi::iq {

namespace {

std::uint32_t initial_state(double seed) {
    if (!std::isfinite(seed)) {
        return 0;
    }
    // fmod is exact, so the remainder lies strictly inside ±2^32 and converts without overflow.
    const double wrapped = std::fmod(std::trunc(seed), 4294967296.0);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped));
}

}  // namespace

crt_random::crt_random(double seed) : state_(initial_state(seed)) {}

}  // namespace korvi::iq
