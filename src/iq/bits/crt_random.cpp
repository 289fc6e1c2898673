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

crt_random::jump crt_random::jump_of(std::uint64_t steps) {
    // The steps of each bit of `steps` compose by squaring: two k-step maps make a 2k-step one.
    jump total{1u, 0u};
    jump power{multiplier, increment};
    for (; steps != 0; steps >>= 1) {
        if ((steps & 1u) != 0) total = {total.a * power.a, total.c * power.a + power.c};
        power = {power.a * power.a, power.c * power.a + power.c};
    }
    return total;
}

crt_random crt_random::ahead(std::uint64_t steps) const {
    const jump j = jump_of(steps);
    return crt_random(state_ * j.a + j.c, 0);
}

crt_random_lanes::crt_random_lanes(const crt_random& start) : stride_(crt_random::jump_of(lanes)) {
    // Draw j is the value of the state j + 1 steps on.
    for (int j = 0; j < lanes; ++j) states_[j] = start.ahead(static_cast<std::uint64_t>(j) + 1).state_;
}

}  // namespace korvi::iq
