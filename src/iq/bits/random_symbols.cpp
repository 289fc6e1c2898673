#include "iq/bits/random_symbols.hpp"

#include <algorithm>
#include <limits>

#include "iq/bits/crt_random.hpp"
#include "iq/sample_storage.hpp"

namespace korvi::iq {

std::time_t current_calendar_time() { return std::time(nullptr); }

std::vector<std::uint32_t> draw_symbols(double& seed, double alphabet_size, std::int32_t symbol_count,
                                        const calendar_clock& clock) {
    if (seed == seed_not_given) {
        seed = static_cast<double>(static_cast<std::uint32_t>(clock()));
    }
    // Clamped so that an unvalidated M can neither divide by zero nor overflow the conversion.
    const auto modulus = static_cast<std::uint32_t>(std::clamp(alphabet_size, 1.0, 2147483647.0));
    crt_random random(seed);
    std::vector<std::uint32_t> symbols;
    // value mod M without a division: the fraction value / M, held in 64 bits, times M gives the
    // remainder in its integer part, exactly for every 32-bit value and modulus.
    const std::uint64_t inverse = std::numeric_limits<std::uint64_t>::max() / modulus + 1;
    append_in_chunks(
        symbols, static_cast<std::size_t>(std::max(symbol_count, 0)), [&](std::span<std::uint32_t> chunk, std::size_t) {
            for (std::uint32_t& symbol : chunk) {
                const std::uint64_t fraction = inverse * random.next();
                symbol = static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * modulus) >> 64);
            }
        });
    return symbols;
}

}  // namespace korvi::iq
