#pragma once

#include <cstdint>

namespace korvi::iq {

// The C runtime's classic linear congruential generator, spelled out so that a seed gives the same
// symbols on every platform: state = state × 214013 + 2531011 (mod 2^32), each draw yields bits 16..30.
class crt_random {
public:
    // The seed's integer part (toward zero), taken modulo 2^32: a seed inside the 32-bit signed range is
    // that integer reinterpreted as unsigned; a larger one, such as a calendar time after 2038, wraps
    // instead of saturating. A seed that is not finite starts from 0.
    explicit crt_random(double seed);

    // A value in 0 .. 32767; inline, as a symbol draw is little more than this.
    std::uint32_t next() {
        state_ = state_ * multiplier + increment;
        return (state_ >> 16) & 0x7fffu;
    }

    // The generator as it stands after `steps` more draws, in as many squarings as `steps` has bits.
    crt_random ahead(std::uint64_t steps) const;

private:
    friend class crt_random_lanes;
    static constexpr std::uint32_t multiplier = 214013u, increment = 2531011u;
    crt_random(std::uint32_t state, int) : state_(state) {}
    // k draws in one: state × a + c (mod 2^32).
    struct jump {
        std::uint32_t a, c;
    };
    static jump jump_of(std::uint64_t steps);

    std::uint32_t state_;
};

// The same draws as a crt_random, `lanes` at a time: lane j runs draws j, j + lanes, j + 2 × lanes, …
// of the sequence, each lane jumping `lanes` steps at once, so that the lanes' multiplications do not
// wait on each other as one generator's chain does.
class crt_random_lanes {
public:
    static constexpr int lanes = 8;

    explicit crt_random_lanes(const crt_random& start);

    // The next `lanes` draws in sequence order.
    void next(std::uint32_t (&values)[lanes]) {
        for (int j = 0; j < lanes; ++j) {
            values[j] = (states_[j] >> 16) & 0x7fffu;
            states_[j] = states_[j] * stride_.a + stride_.c;
        }
    }

private:
    crt_random::jump stride_;
    std::uint32_t states_[lanes];  // the state whose value is lane j's next draw
};

}  // namespace korvi::iq
