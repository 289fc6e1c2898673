#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>

namespace korvi::iq {

// Equality of every bit, so that +0.0 and -0.0 differ and a last-place difference shows.
inline testing::AssertionResult bit_identical(std::span<const double> actual, std::span<const double> expected) {
    if (actual.size() != expected.size()) {
        return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
    }
    for (std::size_t n = 0; n < actual.size(); ++n) {
        if (std::bit_cast<std::uint64_t>(actual[n]) != std::bit_cast<std::uint64_t>(expected[n])) {
            return testing::AssertionFailure() << "sample " << n << ": " << actual[n] << " against " << expected[n];
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace korvi::iq
