#pragma once
// The parameter checks of the I/Q sources. Every check runs and issues its message at severity 4;
// an instance with any failed check is rejected before synthesis.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "korvi/parameters/message_path.hpp"

namespace korvi {

class iq_validation {
public:
    explicit iq_validation(message_context& messages) : messages_(messages) {}

    bool rejected() const { return rejected_; }

    // Fails the instance with a fixed text.
    void fail(const char* text);

    // Answers whether M is a usable power of 2.
    bool check_alphabet(double M);
    void check_bit_rate(double Fb);
    void check_upsampling(double upChoice, double upfactor);
    void check_filter_choice(double filtChoice, double highest_choice);
    void check_taps(double nTaps);
    void check_frequency_deviation(double freq_deviation);
    void check_symbol_fraction(double symFrac);
    void check_level_spacing(double d);
    // QAM splits each symbol's bits in two equal halves; only for an M that passed check_alphabet.
    void check_even_bits_per_symbol(double M);
    // Both answer whether the value passed, so the filter parameter list can be left empty.
    bool check_roll_off(double rollOff);
    bool check_bandwidth_time(double BT);

private:
    // NaN and the infinities pass none of the comparisons below, so they are caught first.
    bool finite(const char* name, double value);

    message_context& messages_;
    bool rejected_ = false;
};

inline bool is_integer(double value) { return value == std::ceil(value); }

// The shape parameters a filter design reads: [rollOff or BT, normalizeScheme], [normalizeScheme], or
// empty when the shape parameter failed its check.
using filter_parameter_list = std::vector<double>;

}  // namespace korvi
