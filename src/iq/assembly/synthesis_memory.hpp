#pragma once
// What a commit's synthesis holds at its peak, and whether the machine can give it that much: a
// waveform that cannot fit is refused before anything is allocated, instead of swapping or failing late.
#include <cstdint>
#include <optional>
#include <string>

namespace korvi::iq {

struct synthesis_extent {
    std::int64_t symbol_count = 0;
    std::int32_t bits_per_symbol = 1;
    double upfactor = 1.0;
    double tap_count = 0.0;
    bool zero_stuffing = false;
};

// The three handed vectors of doubles (one symbol more for the quadrature delay), the zero-stuffing
// work block (at most one more such vector), the taps, per symbol its index, its values and its bits
// as text and as stream, and the FFT form's work memory where a branch is filtered that way.
std::uint64_t synthesis_bytes(const synthesis_extent& extent);

// Physical memory, lowered to RLIMIT_AS or RLIMIT_DATA where the process has such a limit.
std::uint64_t machine_memory_bytes();

// The severity-4 reason when needed bytes exceed the budget, both named in binary units.
std::optional<std::string> memory_refusal(std::uint64_t needed, std::uint64_t budget);

// 1536 -> "1.5 KiB"; below 1 KiB in bytes.
std::string human_bytes(std::uint64_t bytes);

}  // namespace korvi::iq
