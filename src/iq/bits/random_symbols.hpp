#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <span>
#include <vector>

namespace korvi::iq {

// The value the seed parameter holds when the user gave none.
inline constexpr double seed_not_given = std::numeric_limits<double>::max();

// Seconds of calendar time; injected so that tests can fix the time seed.
using calendar_clock = std::function<std::time_t()>;

std::time_t current_calendar_time();

// The seeded random symbols, drawn from any position on: draw n is crt_random's draw n reduced
// modulo M, so a waveform can draw each block of symbols where it needs them.
class symbol_draw {
public:
    // A seed equal to seed_not_given is replaced, in seed itself, by the low 32 bits of the calendar
    // time. Precondition (checked by validation): M ≥ 1.
    symbol_draw(double& seed, double alphabet_size, const calendar_clock& clock = current_calendar_time);

    // Draws first .. first + out.size() − 1.
    void fill(std::uint64_t first, std::span<std::uint32_t> out) const;

private:
    double seed_;
    std::uint32_t modulus_;
};

// N_sym symbol indices in 0 .. M − 1 (M truncated to an integer), one draw of crt_random per symbol in
// symbol order. A seed equal to seed_not_given is replaced, in seed itself, by the low 32 bits of the
// calendar time. Precondition (checked by validation): M ≥ 1.
std::vector<std::uint32_t> draw_symbols(double& seed, double alphabet_size, std::int32_t symbol_count,
                                        const calendar_clock& clock = current_calendar_time);

}  // namespace korvi::iq
