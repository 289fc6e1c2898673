/*
 * Bits are grouped into symbol indices, and indices are turned into PSK or QAM points or CPM
 * amplitudes; each stage is checked on its own with small inputs. Expected values are written out
 * by hand or recomputed here, and all comparisons but one are exact, so even a changed order of
 * floating-point operations in a mapping can fail a test. Whole QAM alphabets are compared with a
 * slow search over Gray-coded labels defined below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "iq/bits/symbol_indices.hpp"
#include "iq/symbols/cpm_mapping.hpp"
#include "iq/symbols/psk_mapping.hpp"
#include "iq/symbols/qam_mapping.hpp"
#include "portable_math/portable_math.hpp"

namespace korvi::iq {
namespace {

TEST(symbol_indices_from_bits, reads_whole_groups_most_significant_first) {
    const bit_stream bits{0, 1, 1, 0, 1};
    EXPECT_EQ(symbol_indices_from_bits(bits, 2, 2), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(symbol_indices_from_bits(bits, 3, 1), (std::vector<std::uint32_t>{3}));
    // Five bits hold two whole pairs, so asking for five symbols yields two and the last bit is
    // left unused.
    EXPECT_EQ(symbol_indices_from_bits(bits, 2, 5).size(), 2u) << "only the groups the stream holds";
}

TEST(map_psk_symbols, angles_use_the_truncated_constant) {
    const double root_half = std::sqrt(0.5);
    const iq_symbols qpsk = map_psk_symbols(std::vector<std::uint32_t>{0, 1, 2, 3}, 4, 0.0);
    for (std::uint32_t m = 0; m < 4; ++m) {
        // The product is formed before the division, as the exact comparison needs: another order
        // could round differently. For m = 1 the angle is 1.570795, about 1.33e-6 short of π/2,
        // which is the cosine checked below.
        const double angle = m * 6.28318 / 4;
        EXPECT_EQ(qpsk.i[m], root_half * portable_cos(angle));
        EXPECT_EQ(qpsk.q[m], root_half * portable_sin(angle));
    }
    EXPECT_NEAR(qpsk.i[1] / root_half, 1.33e-6, 0.01e-6) << "6.28318 falls short of 2π";

    const iq_symbols bpsk = map_psk_symbols(std::vector<std::uint32_t>{1}, 2, 0.25);
    EXPECT_EQ(bpsk.i[0], root_half * portable_cos(6.28318 / 2 + 0.25));

    const iq_symbols psk8 = map_psk_symbols(std::vector<std::uint32_t>{3}, 8, 0.0);
    EXPECT_EQ(psk8.q[0], root_half * portable_sin(3 * 6.28318 / 8));
}

TEST(map_psk_symbols, tabulated_and_direct_points_agree_bit_for_bit) {
    std::vector<std::uint32_t> many(64);
    std::iota(many.begin(), many.end(), 0u);
    for (auto& m : many) m %= 16;
    const iq_symbols tabulated = map_psk_symbols(many, 16, 0.3);
    // The first 16 entries of many are 0 to 15 in order, so position m holds index m and can be
    // set against a call with that single index.
    for (std::uint32_t m = 0; m < 16; ++m) {
        const iq_symbols direct = map_psk_symbols(std::vector<std::uint32_t>{m}, 16, 0.3);
        EXPECT_EQ(tabulated.i[m], direct.i[0]) << m;
        EXPECT_EQ(tabulated.q[m], direct.q[0]) << m;
    }
}

// The mapping as defined: Gray-code the whole group and each level label, and take for each half the
// first level whose Gray-coded label matches.
std::pair<double, double> qam_by_gray_search(std::uint32_t m, std::uint32_t k, double d) {
    const std::uint32_t h = k / 2;
    const auto levels = static_cast<std::uint32_t>(std::ceil(std::sqrt(std::pow(2.0, k))));
    const auto gray = [](std::uint32_t value, std::uint32_t width) {
        std::vector<std::uint32_t> bits(width), coded(width);
        for (std::uint32_t b = 0; b < width; ++b) bits[b] = (value >> (width - 1 - b)) & 1u;
        for (std::uint32_t b = 0; b < width; ++b) coded[b] = b == 0 ? bits[0] : bits[b - 1] ^ bits[b];
        return coded;
    };
    const std::vector<std::uint32_t> g = gray(m, k);
    const auto search = [&](std::vector<std::uint32_t> half) {
        for (std::uint32_t j = 0; j < levels; ++j) {
            // 2.0 makes the sum a double; in unsigned arithmetic the lower levels would wrap
            // instead of going negative.
            if (gray(j, h) == half) return (2.0 * j + 1 - levels) * d / 2;
        }
        // With even k the 2^h levels cover every h-bit label, so this is not reached; a value far
        // from any level would make the comparison fail.
        return 1e300;
    };
    return {search({g.begin(), g.begin() + h}), search({g.begin() + h, g.end()})};
}

TEST(map_qam_symbols, levels_and_gray_coupling) {
    struct row {
        double m;
        std::uint32_t index;
        double i, q;
    };
    for (const row& r : std::vector<row>{
             {4, 0b00, -1, -1},
             {4, 0b01, -1, 1},
             {4, 0b10, 1, -1},
             {4, 0b11, 1, 1},
             {16, 0b0000, -3, -3},
             {16, 0b0100, -1, 3},
             {16, 0b0111, -1, -3},
             {16, 0b1011, 1, 3},
         }) {
        const iq_symbols point = map_qam_symbols(std::vector<std::uint32_t>{r.index}, r.m, r.m == 4 ? 2 : 4, 2.0);
        EXPECT_EQ(point.i[0], r.i) << r.m << " " << r.index;
        EXPECT_EQ(point.q[0], r.q) << r.m << " " << r.index;
    }
    for (std::uint32_t k : {4u, 6u, 8u}) {
        const std::uint32_t m_count = 1u << k;
        std::vector<std::uint32_t> indices(m_count);
        std::iota(indices.begin(), indices.end(), 0u);
        const iq_symbols points = map_qam_symbols(indices, m_count, static_cast<std::int32_t>(k), 0.5);
        for (std::uint32_t m = 0; m < m_count; ++m) {
            const auto [i, q] = qam_by_gray_search(m, k, 0.5);
            EXPECT_EQ(points.i[m], i) << "M " << m_count << " index " << m;
            EXPECT_EQ(points.q[m], q) << "M " << m_count << " index " << m;
        }
    }
}

TEST(map_cpm_symbols, odd_amplitudes_around_zero) {
    EXPECT_EQ(map_cpm_symbols(std::vector<std::uint32_t>{0, 1, 2, 3}, 4), (std::vector<double>{-3, -1, 1, 3}));
    EXPECT_EQ(map_cpm_symbols(std::vector<std::uint32_t>{0, 1}, 2), (std::vector<double>{-1, 1}));
}

}  // namespace
}  // namespace korvi::iq
