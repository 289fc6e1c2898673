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
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7fffu;
    }

private:
    std::uint32_t state_;
};

}  // namespace korvi::iq
