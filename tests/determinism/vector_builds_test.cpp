// Every vector build the CPU runs gives the scalar functions' bits, on ordinary and on awkward
// inputs, at every position in an array and for every array length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "portable_math/portable_math.hpp"
#include "portable_math/vector_math.hpp"

namespace {

using korvi::vector_build;

std::uint64_t bits(double x) {
    // Comparing bit patterns is stricter than == on doubles: it tells 0.0 from -0.0, and it lets a
    // NaN equal a NaN with the same payload.
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Phases as CPM builds them, angles of every size up to where the reduction changes method, random
// bit patterns, and the special values.
std::vector<double> inputs() {
    // The fixed seed gives the same engine sequence on every run, so a failing input comes back.
    std::mt19937_64 random(5);
    std::vector<double> x;
    // A uniform draw seldom lands far below its range: about one value in a thousand from the 1e3
    // range lies within 1 of zero. Small and medium angles therefore need ranges of their own.
    for (const double range : {1.0, 10.0, 1e3, 1e6, 1e9, 1e15, 1e300}) {
        std::uniform_real_distribution<double> uniform(-range, range);
        for (int n = 0; n < 40000; ++n) x.push_back(uniform(random));
    }
    for (int n = 0; n < 40000; ++n) {
        // Random patterns spread over the exponents and can also be NaNs, infinities or
        // subnormals, which the uniform draws above do not aim at.
        const double pattern = std::bit_cast<double>(random());
        x.push_back(pattern);
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const double special :
         {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min(),
          -std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 1.5707963267948966,
          3.141592653589793, 6.283185307179586, 1e22, -1e22})
        x.push_back(special);
    return x;
}

class vector_builds : public testing::TestWithParam<vector_build> {
protected:
    void SetUp() override {
        // A skip in SetUp leaves out the test body, but TearDown still runs.
        if (!korvi::force_vector_build(GetParam())) GTEST_SKIP() << "this CPU does not run the build";
    }
    // The forced build outlives the test, so it is put back here. The build choice test below
    // expects the detected build to be active when it starts.
    void TearDown() override { korvi::force_vector_build(korvi::detected_vector_build()); }
};

TEST_P(vector_builds, give_the_scalar_bits) {
    const std::vector<double> x = inputs();
    std::vector<double> sin(x.size()), cos(x.size()), sin_alone(x.size()), atan(x.size());
    korvi::portable_sincos(x.data(), x.size(), sin.data(), cos.data());
    korvi::portable_sin(x.data(), x.size(), sin_alone.data());
    korvi::portable_atan(x.data(), x.size(), atan.data());
    int differences = 0;
    // The loop ends after ten differences. A broken build could otherwise print a failure for each
    // of some 320000 inputs.
    for (std::size_t n = 0; n < x.size() && differences < 10; ++n) {
        const korvi::sine_cosine both = korvi::portable_sincos(x[n]);
        const bool same = bits(sin[n]) == bits(both.sin) && bits(cos[n]) == bits(both.cos) &&
                          bits(sin_alone[n]) == bits(korvi::portable_sin(x[n])) &&
                          bits(atan[n]) == bits(korvi::portable_atan(x[n]));
        if (!same) ++differences;
        EXPECT_TRUE(same) << "x = " << x[n] << " (" << std::hex << bits(x[n]) << ")";
    }
}

// Short arrays end in a padded block: each length from 0 to 17 and each position in place.
TEST_P(vector_builds, short_arrays_and_in_place_calls_give_the_same_bits) {
    std::vector<double> x(17);
    // The values run from -2.9 to 3.02 and change sign between n = 7 and n = 8.
    for (std::size_t n = 0; n < x.size(); ++n) x[n] = 0.37 * static_cast<double>(n) - 2.9;
    // A length of 17 is two full blocks of eight doubles, the widest AVX-512 vector, and one
    // element over.
    for (std::size_t count = 0; count <= x.size(); ++count) {
        std::vector<double> sin(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(count)), cos(count, -1.0);
        // The sines overwrite their own input, so the expected values below are computed from the
        // untouched x. The -1.0 filling shows up any cosine left unwritten.
        korvi::portable_sincos(sin.data(), count, sin.data(), cos.data());
        std::vector<double> atan(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(count));
        korvi::portable_atan(atan.data(), count, atan.data());
        for (std::size_t n = 0; n < count; ++n) {
            EXPECT_EQ(bits(sin[n]), bits(korvi::portable_sincos(x[n]).sin)) << count << " " << n;
            EXPECT_EQ(bits(cos[n]), bits(korvi::portable_sincos(x[n]).cos)) << count << " " << n;
            EXPECT_EQ(bits(atan[n]), bits(korvi::portable_atan(x[n]))) << count << " " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(each, vector_builds,
                         testing::Values(vector_build::sse2, vector_build::avx, vector_build::avx512),
                         [](const auto& test) { return std::string(korvi::vector_build_name(test.param)); });

TEST(vector_build_choice, takes_the_widest_build_the_cpu_runs_and_refuses_what_it_cannot_run) {
    const vector_build best = korvi::detected_vector_build();
    EXPECT_EQ(korvi::active_vector_build(), best);
    EXPECT_TRUE(korvi::force_vector_build(vector_build::sse2));
    EXPECT_EQ(korvi::active_vector_build(), vector_build::sse2);
    if (best != vector_build::avx512) {
        EXPECT_FALSE(korvi::force_vector_build(vector_build::avx512));
        // A refused request must leave the earlier choice standing, here sse2, and not fall back
        // to the detected build.
        EXPECT_EQ(korvi::active_vector_build(), vector_build::sse2);
    }
    // Later tests in the process would otherwise go on with sse2.
    EXPECT_TRUE(korvi::force_vector_build(best));
}

}  // namespace
