#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace wumble {

// Conversions and arithmetic of coin amounts. Out-of-range results saturate instead of wrapping:
// NaN and negative amounts give 0, amounts beyond the range give the int64 maximum.
[[nodiscard]] constexpr std::int64_t SaturatingToInt64(double value) {
    if (value != value || value <= 0.0) {  // NaN compares unequal to itself
        return 0;
    }
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (value >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(value);
}

[[nodiscard]] constexpr std::int64_t SaturatingToInt64(float value) {
    return SaturatingToInt64(static_cast<double>(value));
}

[[nodiscard]] constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

[[nodiscard]] constexpr std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

}  // namespace wumble
