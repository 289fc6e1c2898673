/*
 * Checks source parameters one at a time, reporting a bad value to the host as an error and
 * recording the rejection. A failed check does not end the set-up: the caller runs its checks in a
 * row, so several bad parameters can be reported together, and then asks whether any was rejected.
 * The checks that answer a bool also tell the caller whether that value may be used.
 */
#include "models/iq_sources/iq_validation.hpp"

#include <cmath>
#include <string_view>

#include "iq/bits/symbol_count.hpp"

namespace korvi {

namespace {

// Past this, k = log2 M no longer fits the 32-bit symbol indices the synthesis works with.
constexpr double largest_alphabet = 1073741824.0;
// The largest signed 32-bit value, because the tap count is later cast to int32_t.
constexpr double largest_tap_count = 2147483647.0;

}  // namespace

void iq_validation::fail(const char* text) {
    emit_text(messages_, severity_error, text);
    rejected_ = true;
}

// Runs ahead of the range tests because NaN makes every ordered comparison false: a test such as
// Fb <= 0 would let it through.
bool iq_validation::finite(const char* name, double value) {
    if (std::isfinite(value)) return true;
    emit_message(messages_, severity_error, "$1 must be a finite number", {std::string_view(name)});
    rejected_ = true;
    return false;
}

// The branches run from coarse to fine, so a value gets one message. 0 stops at the first, 1 and
// 2.5 at the second, while 2147483648 is a power of 2 and reaches the size limit.
bool iq_validation::check_alphabet(double M) {
    if (!finite("M", M)) return false;
    if (M <= 0) {
        fail("M is either negative or 0");
    } else if (M <= 1 || !is_integer(M)) {
        fail("Choice of M is invalid");
    } else if (M != std::pow(2.0, iq::bits_per_symbol(M))) {
        fail("M is not an integer power of 2");
    } else if (M > largest_alphabet) {
        fail("M is too large: at most 1073741824 symbols are supported");
    } else {
        return true;
    }
    return false;
}

void iq_validation::check_bit_rate(double Fb) {
    if (finite("Fb", Fb) && Fb <= 0) fail("Bitrate,Fb, is either negative or 0 ");
}

void iq_validation::check_upsampling(double upChoice, double upfactor) {
    if (finite("upChoice", upChoice) && upChoice != 0 && upChoice != 1) fail("Choice of Upsampling type is invalid");
    if (!finite("upfactor", upfactor)) return;
    if (upfactor <= 0)
        fail("Upsampling factor is either negative or 0");
    else if (!is_integer(upfactor))
        fail("Choice of Upsampling factor is invalid");
}

// The highest choice is the size of the source's filter table. With five entries, 0.5 fails the
// first test, 5.5 the second and 2.5 the last.
void iq_validation::check_filter_choice(double filtChoice, double highest_choice) {
    if (!finite("filtChoice", filtChoice)) return;
    if (filtChoice < 1)
        fail("Filter Choice is invalid");
    else if (filtChoice > highest_choice)
        fail("Requested filter choice does not exist");
    else if (!is_integer(filtChoice))
        fail("Filter Choice is invalid");
}

void iq_validation::check_taps(double nTaps) {
    if (!finite("nTaps", nTaps)) return;
    if (nTaps <= 0)
        fail("Number of filter taps is either negative or 0");
    else if (!is_integer(nTaps))
        fail("Number of filter taps cannot be Fractional!!");
    else if (nTaps > largest_tap_count)
        fail("Number of filter taps is too large: at most 2147483647");
}

void iq_validation::check_frequency_deviation(double freq_deviation) {
    if (finite("freq_deviation", freq_deviation) && freq_deviation < 0) fail("Invalid choice of frequecy deviation");
}

// Both ends are allowed, so 0 and 1 pass.
void iq_validation::check_symbol_fraction(double symFrac) {
    if (!finite("symFrac", symFrac)) return;
    if (symFrac < 0) fail("Fractional symbol Offset is negative,invalid choice");
    if (symFrac > 1) fail("Fractional symbol offset is greater than 1 symbol, 0<=symFrac<=1");
}

void iq_validation::check_level_spacing(double d) {
    if (finite("d", d) && d <= 0) fail("Choice of d is invalid");
}

// Relies on check_alphabet for M itself and looks only at the parity of k: 16 gives k = 4 and
// passes, 8 gives k = 3 and is refused.
void iq_validation::check_even_bits_per_symbol(double M) {
    const double k = iq::bits_per_symbol(M);
    if (std::fmod(k, 2.0) != 0)
        fail("M must be an even power of 2 (4, 16, 64, ...): each symbol's bits split into equal I and Q halves");
}

bool iq_validation::check_roll_off(double rollOff) {
    if (!finite("rollOff", rollOff)) return false;
    if (rollOff < 0) {
        fail("Roll off cannot be negative");
        return false;
    }
    if (rollOff > 1) {
        fail(" Roll Off cannot be greater than 1");
        return false;
    }
    return true;
}

// Unlike the roll-off, 0 is refused here, and there is no upper limit besides being finite.
bool iq_validation::check_bandwidth_time(double BT) {
    if (!finite("BT", BT)) return false;
    if (BT <= 0) {
        fail("Bandwidth time product cannot be negative or zero");
        return false;
    }
    return true;
}

}  // namespace korvi
