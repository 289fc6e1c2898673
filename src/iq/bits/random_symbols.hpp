#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

namespace korvi::iq {

// The value the seed parameter holds when the user gave none.
inline constexpr double seed_not_given = std::numeric_limits<double>::max();

// Seconds of calendar time; injected so that tests can fix the time seed.
using calendar_clock = std::function<std::time_t()>;

std::time_t current_calendar_time();

// N_sym symbol indices in 0 .. M − 1 (M truncated to an integer), one draw of crt_random per symbol in
// symbol order. A seed equal to seed_not_given is replaced, in seed itself, by the low 32 bits of the
// calendar time. Precondition (checked by validation): M ≥ 1.
std::vector<std::uint32_t> draw_symbols(double& seed, double alphabet_size, std::int32_t symbol_count,
                                        const calendar_clock& clock = current_calendar_time);

}  // namespace korvi::iq
