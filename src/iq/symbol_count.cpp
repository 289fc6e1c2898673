/*
 * Derives the bits per symbol and the number of symbols that cover a stop time, refusing totals
 * beyond 32 bits. The counts stay in double until they have passed their range check, because
 * converting an out-of-range double to an integer is undefined.
 */
#include "iq/symbol_count.hpp"

#include <cmath>
#include <limits>
#include <sstream>

namespace korvi::iq {

namespace {

// NaN fails both comparisons and so counts as not fitting.
bool fits_int32(double value) {
    return value >= 0.0 && value <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

std::string too_many(const char* what, double count, double stop_time) {
    std::ostringstream text;
    text << "transient stop time " << stop_time << " s needs " << count << ' ' << what
         << ", more than a 32-bit count holds";
    return text.str();
}

}  // namespace

// Rounds up for sizes that are not a power of two: 5 points need 3 bits.
double bits_per_symbol(double alphabet_size) { return std::ceil(std::log2(alphabet_size)); }

symbol_count count_symbols(double alphabet_size, double bit_rate, double stop_time, double upfactor) {
    symbol_count result;
    const double k = bits_per_symbol(alphabet_size);
    // Alphabet size 0 gives minus infinity and a negative one NaN, and both stop here.
    if (!fits_int32(k)) {
        std::ostringstream text;
        text << "alphabet size " << alphabet_size << " gives no usable number of bits per symbol";
        result.error = text.str();
        return result;
    }
    result.bits_per_symbol = static_cast<std::int32_t>(k);

    const double bit_period = 1.0 / bit_rate;
    // The symbol under way at the stop time is included: 11 µs at 1 Mbit/s and 2 bits per symbol
    // gives 5.5 + 1, cut to 6.
    const double symbols = std::trunc(std::fabs(stop_time) / (k * bit_period) + 1.0);
    if (!fits_int32(symbols)) {
        result.error = too_many("symbols", symbols, stop_time);
    } else if (!fits_int32(symbols * k)) {
        result.error = too_many("bits", symbols * k, stop_time);
    } else if (!fits_int32(std::trunc((symbols + 1.0) * upfactor))) {
        // Room is checked for one symbol more than counted: 6 symbols at upfactor 8 need 7 × 8 =
        // 56 samples.
        std::ostringstream text;
        text << "transient stop time " << stop_time << " s with upfactor " << upfactor << " needs "
             << std::trunc((symbols + 1.0) * upfactor) << " samples, more than a 32-bit count holds";
        result.error = text.str();
    } else {
        // Set only when symbols, bits and samples all fit, whereas bits_per_symbol is already
        // filled in when one of these fails.
        result.symbol_count = static_cast<std::int32_t>(symbols);
    }
    return result;
}

}  // namespace korvi::iq
