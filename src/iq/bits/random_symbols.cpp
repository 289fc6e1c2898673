#include "iq/bits/random_symbols.hpp"

#include <algorithm>
#include <limits>

#include "iq/bits/crt_random.hpp"
#include "iq/sample_storage.hpp"

namespace korvi::iq {

std::time_t current_calendar_time() { return std::time(nullptr); }

symbol_draw::symbol_draw(double& seed, double alphabet_size, const calendar_clock& clock) {
    if (seed == seed_not_given) {
        seed = static_cast<double>(static_cast<std::uint32_t>(clock()));
    }
    seed_ = seed;
    // Clamped so that an unvalidated M can neither divide by zero nor overflow the conversion.
    modulus_ = static_cast<std::uint32_t>(std::clamp(alphabet_size, 1.0, 2147483647.0));
}

void symbol_draw::fill(std::uint64_t first, std::span<std::uint32_t> out) const {
    crt_random_lanes random{crt_random(seed_).ahead(first)};
    // value mod M without a division: the fraction value / M, held in 64 bits, times M gives the
    // remainder in its integer part, exactly for every 32-bit value and modulus; for a power of two
    // M the remainder is the value's low bits.
    const std::uint64_t inverse = std::numeric_limits<std::uint64_t>::max() / modulus_ + 1;
    const bool power_of_two = (modulus_ & (modulus_ - 1)) == 0;
    constexpr auto lanes = static_cast<std::size_t>(crt_random_lanes::lanes);
    std::uint32_t values[lanes];
    for (std::size_t at = 0; at < out.size(); at += lanes) {
        random.next(values);
        const std::size_t count = std::min(lanes, out.size() - at);
        for (std::size_t j = 0; j < count; ++j) {
            const std::uint64_t fraction = inverse * values[j];
            out[at + j] = power_of_two
                              ? values[j] & (modulus_ - 1)
                              : static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * modulus_) >> 64);
        }
    }
}

std::vector<std::uint32_t> draw_symbols(double& seed, double alphabet_size, std::int32_t symbol_count,
                                        const calendar_clock& clock) {
    const symbol_draw draw(seed, alphabet_size, clock);
    std::vector<std::uint32_t> symbols;
    append_in_chunks(symbols, static_cast<std::size_t>(std::max(symbol_count, 0)),
                     [&](std::span<std::uint32_t> chunk, std::size_t first) { draw.fill(first, chunk); });
    return symbols;
}

}  // namespace korvi::iq
