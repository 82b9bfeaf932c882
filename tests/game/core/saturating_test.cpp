/*
 * Runs tables of edge values through conversion, addition and multiplication that stop at the
 * limits of a 64-bit integer instead of overflowing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/saturating.hpp"

namespace wumble {
namespace {

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

TEST(SaturatingTest, FloatToInt64) {
    struct Case {
        float in;
        std::int64_t out;
    };
    // Fractions are cut off, negative values and NaN give 0, and values too large give the
    // maximum. The float nearest to 4.0e18 is 3999999937226997760, so that is the exact result.
    const Case cases[] = {
        {0.0f, 0},
        {1.9f, 1},
        {-0.5f, 0},
        {-600.0f, 0},
        {std::nanf(""), 0},
        {std::numeric_limits<float>::infinity(), kMax},
        {9.2233720e18f, kMax},  // rounds to 2^63 in single precision
        {4.0e18f, 3999999937226997760},
        {123456.78f, 123456},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingToInt64(c.in), c.out) << c.in;
    }
}

TEST(SaturatingTest, AddAndMul) {
    struct Case {
        std::int64_t a, b, sum, product;
    };
    // The minimum times -1 is 2^63, one more than the maximum, so it is capped. 3037000500 squared
    // is 9223372037000250000, just over the limit, while its double fits easily. Negative sums and
    // products are kept, unlike in the conversion above.
    const Case cases[] = {
        {2, 3, 5, 6},
        {kMax, 1, kMax, kMax},
        {kMax - 1, 1, kMax, kMax - 1},
        {kMin, -1, kMin, kMax},
        {-4, kMax, kMax - 4, kMin},
        {3037000500, 3037000500, 6074001000, kMax},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << "+" << c.b;
        EXPECT_EQ(SaturatingMul(c.a, c.b), c.product) << c.a << "*" << c.b;
    }
}

}  // namespace
}  // namespace wumble
