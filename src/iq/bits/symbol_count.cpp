/*
 * Works out in floating point how many bits and symbols a stop time takes, and converts a count to
 * an integer only once it is known to fit. On an error symbol_count stays 0.
 */
#include "iq/bits/symbol_count.hpp"

#include <cmath>
#include <limits>

namespace korvi::iq {

namespace {

// Both comparisons are false for NaN, so an undefined count is refused just like one that is too
// large.
bool fits_int32(double value) {
    return value >= 0.0 && value <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

diagnostic too_many(const char* what, double count, double stop_time) {
    return {"transient stop time $1 s needs $2 $3, more than a 32-bit count holds", {stop_time, count, what}};
}

}  // namespace

// Rounds up, so an alphabet of 5 takes 3 bits.
double bits_per_symbol(double alphabet_size) { return std::ceil(std::log2(alphabet_size)); }

symbol_count count_symbols(double alphabet_size, double bit_rate, double stop_time, double upfactor) {
    symbol_count result;
    const double k = bits_per_symbol(alphabet_size);
    if (!fits_int32(k)) {
        result.error = diagnostic{"alphabet size $1 gives no usable number of bits per symbol", {alphabet_size}};
        return result;
    }
    result.bits_per_symbol = static_cast<std::int32_t>(k);

    const double bit_period = 1.0 / bit_rate;
    // With k = 2, a bit rate of 1000 and a stop time of 0.005, this is trunc(0.005 / 0.002 + 1) =
    // 3 symbols.
    const double symbols = std::trunc(std::fabs(stop_time) / (k * bit_period) + 1.0);
    if (!fits_int32(symbols)) {
        result.error = too_many("symbols", symbols, stop_time);
    } else if (!fits_int32(symbols * k)) {
        result.error = too_many("bits", symbols * k, stop_time);
    } else if (!fits_int32(std::trunc((symbols + 1.0) * upfactor))) {
        result.error = diagnostic{
            "transient stop time $1 s with upfactor $2 needs $3 samples, more than a 32-bit "
            "count holds",
            {stop_time, upfactor, std::trunc((symbols + 1.0) * upfactor)}};
    } else {
        result.symbol_count = static_cast<std::int32_t>(symbols);
    }
    return result;
}

}  // namespace korvi::iq
