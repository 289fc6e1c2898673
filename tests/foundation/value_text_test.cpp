// The two renderings of values as text: six significant digits inside messages, and the full
// precision a real keeps when it is handed to a text parameter.
#include "korvi/parameters/value_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "korvi/parameters/message_format.hpp"

namespace korvi_test {
namespace {

// Compares rendered text with exact expected strings, one table for each of the two renderings.
// Message arguments go through format_message with the bare pattern $1, so the result is the
// argument's text alone. Reals for text parameters go through real_to_text, which is then also
// checked by parsing its output back with strtod.
struct rendering_case {
    korvi::message_argument argument;
    const char* expected;
};

// Six digits decide the form: 123456 fits and stays plain, while 1234567 is rounded to
// 1.23457e+06. Small values turn to an exponent below 0.0001. Integers keep all their digits. The
// last case holds a $1 inside the argument, which must come out as it is and not be replaced
// again.
TEST(ValueText, MessageArgumentsRenderAsADefaultStream) {
    const std::vector<rendering_case> cases{
        {1228800.0, "1.2288e+06"},
        {307200.0, "307200"},
        {0.35, "0.35"},
        {1e9, "1e+09"},
        {DBL_MAX, "1.79769e+308"},
        {0.001, "0.001"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {123456.0, "123456"},
        {1234567.0, "1.23457e+06"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {1.0, "1"},
        {int32_t{-42}, "-42"},
        {int32_t{std::numeric_limits<int32_t>::min()}, "-2147483648"},
        {uint32_t{4294967295u}, "4294967295"},
        {uint64_t{18446744073709551615u}, "18446744073709551615"},
        {true, "1"},
        {false, "0"},
        {std::string_view("a $1 b"), "a $1 b"},
    };
    for (const auto& c : cases) EXPECT_EQ(korvi::format_message("$1", {c.argument}), c.expected) << c.expected;
}

struct real_text_case {
    double value;
    const char* expected;
};

// With seventeen digits 1e9 is still written out and 1e17 is the first power of ten to take an
// exponent. Digits such as those of 0.35 show the stored binary value, which is not exactly the
// decimal one.
TEST(ValueText, RealToTextKeepsSeventeenDigits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<real_text_case> cases{
        {0.35, "0.34999999999999998"},
        {1e9, "1000000000"},
        {1.5, "1.5"},
        {-0.0, "-0"},
        {0.0, "0"},
        {0.1, "0.10000000000000001"},
        {1228800, "1228800"},
        {1e17, "1e+17"},
        {1e-7, "9.9999999999999995e-08"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {nan, "nan"},
        {-nan, "-nan"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(korvi::real_to_text(c.value), c.expected) << c.expected;
}

TEST(ValueText, RealToTextReadsBackToTheSameDouble) {
    // Includes the smallest subnormal, the smallest normal and the largest double, where lost
    // digits or range would show first.
    for (double value :
         {0.35, 1.0 / 3.0, -2.718281828459045, 5e-324, 2.2250738585072014e-308, DBL_MAX, 1e22, 123456789.123456789}) {
        const std::string text = korvi::real_to_text(value);
        const double back = std::strtod(text.c_str(), nullptr);
        // Compares the bits, which is stricter than ==.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

}  // namespace
}  // namespace korvi_test
