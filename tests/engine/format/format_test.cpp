/*
 * Pins the texts that numbers and composite patterns turn into, mostly through tables of a value
 * and its expected text. Plain conversions come first, then custom patterns, then the shortcuts
 * for two decimals and for thousands, and last the composite patterns that place formatted
 * arguments in a text. The thread through them is precision: a float is rounded on seven
 * significant digits and a double on fifteen when a pattern is applied, so the type of an argument
 * can change the result. Patterns that are not understood fall back to plain text or are copied.
 */
#include "engine/format/format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace engine::format {
namespace {

// Also fixes the sign of zero: negative zero is expected as a plain 0.
struct FloatCase {
    float value;
    const char* expected;
};

// At most seven significant digits are kept, and exponents start at 1e7 and below 0.0001. So
// 9999999 stays plain, while 16777216 becomes 1.6777216E+07 and is rounded to 1.677722E+07.
TEST(PlainFloatTest, MatchesTheRuntimeTexts) {
    const FloatCase cases[] = {
        {3.0f, "3"},
        {0.1f, "0.1"},
        {12.5f, "12.5"},
        {-2.25f, "-2.25"},
        {299.0f, "299"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {1.0e7f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {16777216.0f, "1.677722E+07"},
        {1.5e-5f, "1.5E-05"},
        {1.0e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {123456.7f, "123456.7"},
        {1.0f / 3.0f, "0.3333333"},  // shortest round trip needs 8 digits: capped at 7
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainFloat(c.value), c.expected) << "value " << static_cast<double>(c.value);
    }
}

struct DoubleCase {
    double value;
    const char* expected;
};

// Unlike floats, doubles keep as many digits as the round trip needs, 17 for 0.1 + 0.2, and stay
// plain up to 1e14. Exponents have a sign when positive and at least two digits, three for 5E-324.
TEST(PlainDoubleTest, ShortestRoundTripWithRuntimeExponents) {
    const DoubleCase cases[] = {
        {0.1, "0.1"},         {0.1 + 0.2, "0.30000000000000004"},
        {2.0, "2"},           {-0.5, "-0.5"},
        {123.456, "123.456"}, {1e14, "100000000000000"},
        {1e15, "1E+15"},      {1.5e-5, "1.5E-05"},
        {0.0001, "0.0001"},   {5e-324, "5E-324"},
        {-0.0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainDouble(c.value), c.expected) << "value " << c.value;
    }
}

// In contrast to PlainFloat there is no cap at seven digits: a third needs eight to read back
// exactly, and 16777216 is written in full.
TEST(RoundTripFloatTest, ShortTextsAndExactReadBack) {
    EXPECT_EQ(RoundTripFloat(0.1f), "0.1");
    EXPECT_EQ(RoundTripFloat(16777216.0f), "16777216");
    EXPECT_EQ(RoundTripFloat(1.0f / 3.0f), "0.33333334");
    // Every text must read back to the very same float, across the whole range of exponents.
    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 0x00031337u) {
        // Bits from 1 up to 0x7f800000, exclusive, are the positive finite floats. The step takes
        // about 10,600 of them, some 41 for each exponent.
        const float value = std::bit_cast<float>(bits);
        const std::string text = RoundTripFloat(value);
        float back = 0.0f;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(result.ec, std::errc{}) << text;
        // Comparing bits demands the identical float, with no tolerance.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), bits) << text;
    }
}

struct PatternCase {
    double value;
    const char* pattern;
    const char* expected;
};

// Rounding starts from the 15-digit decimal text. 2.005 is stored slightly lower but reads
// 2.00500000000000 there, so it gives 2.01. A carry may lengthen the number, as 999.995 to
// 1000.00, and a negative value that rounds to zero loses its sign. A # drops a digit that is not
// needed, so 0.5 with #.## has no leading zero.
TEST(CustomTest, DoublePatternsRoundOnFifteenDigitsHalfAwayFromZero) {
    const PatternCase cases[] = {
        {2.005, "0.00", "2.01"},  // binary value is below 2.005; its 15-digit text is not
        {2.004999, "0.00", "2.00"},
        {0.125, "0.00", "0.13"},  // an exact tie goes away from zero, not to even
        {-0.125, "0.00", "-0.13"},
        {0.005, "0.00", "0.01"},
        {0.0049, "0.00", "0.00"},
        {0.0006, "0.00", "0.00"},
        {-0.001, "0.00", "0.00"},
        {1.5, "#0.00", "1.50"},
        {0.0, "#0.00", "0.00"},
        {999.995, "0.00", "1000.00"},
        {0.5, "#.##", ".5"},
        {1.23456, "0.0##", "1.235"},
        {1.2, "0.0##", "1.2"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1e20, "0", "100000000000000000000"},
        {2.5, "F0", "3"},
        {1234.5, "N1", "1,234.5"},
        {0.5, "0.00%", "0.5"},  // unsupported pattern: plain text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Custom(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    }
}

TEST(CustomTest, FloatsRoundOnSevenDigits) {
    // Widened to double these would round down ("1.00", "0.01"): the float's own decimal value
    // is what the runtime rounds.
    EXPECT_EQ(Custom(1.005f, "0.00"), "1.01");
    EXPECT_EQ(Custom(0.015f, "0.00"), "0.02");
    // The cast selects the double's fifteen digits, 1.00499999523163, which round down.
    EXPECT_EQ(Custom(static_cast<double>(1.005f), "0.00"), "1.00");
    EXPECT_EQ(Custom(298.999f, "#0.00"), "299.00");
}

// Grouped takes no pattern, so its test reuses this type and leaves the pattern empty.
struct IntegerPatternCase {
    std::int64_t value;
    const char* pattern;
    const char* expected;
};

// Padding counts digits and not the sign, so -5 with 00 gives -05. Zero with only # digits gives
// an empty text, while #,##0 keeps one digit. The lowest 64-bit value is included because its
// magnitude does not fit in the signed type, so simply negating it would overflow.
TEST(CustomTest, IntegerPatterns) {
    const IntegerPatternCase cases[] = {
        {5, "00", "05"},
        {123, "00", "123"},
        {-5, "00", "-05"},
        {7, "D3", "007"},
        {0, "###,###", ""},
        {999, "###,###", "999"},
        {1234567, "###,###", "1,234,567"},
        {-1234, "###,###", "-1,234"},
        {std::numeric_limits<std::int64_t>::min(), "###,###", "-9,223,372,036,854,775,808"},
        {1000, "#,##0", "1,000"},
        {0, "#,##0", "0"},
        {5, "0.00", "5.00"},
        {42, "abc", "42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Custom(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    }
}

// The argument's type decides the digits used: 0.015f gives 0.02 on seven digits, though widened
// to double it lies below 0.015 and would give 0.01.
TEST(Fixed2Test, EachValueTypeUsesItsOwnPrecision) {
    EXPECT_EQ(Fixed2(2.005), "2.01");
    EXPECT_EQ(Fixed2(0.015f), "0.02");
    EXPECT_EQ(Fixed2(3), "3.00");
    EXPECT_EQ(Fixed2(-1.5), "-1.50");
}

// Zero gives an empty text, as with the pattern ###,###. The pairs around a thousand and a million
// check where separators begin.
TEST(GroupedTest, ThousandsAndTheEmptyZero) {
    const IntegerPatternCase cases[] = {
        {0, "", ""},
        {5, "", "5"},
        {1000, "", "1,000"},
        {999999, "", "999,999"},
        {1000000, "", "1,000,000"},
        {-1000, "", "-1,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Grouped(c.value), c.expected) << c.value;
    }
}

// The zeros set a minimum width, so 100 keeps its three digits.
TEST(CompositeTest, PadsToThePatternDigits) {
    EXPECT_EQ(Composite("{0}:{1:00}", {3, 7}), "3:07");
    EXPECT_EQ(Composite("{0:00}:{1:00}:{2:00}", {1, 2, 3}), "01:02:03");
    EXPECT_EQ(Composite("{0:00}:{1:00}:{2:00}", {100, 59, 5}), "100:59:05");
    // The argument must keep its float type inside the list: widened to double, this value would
    // give 1.00.
    EXPECT_EQ(Composite("{0:0.00}", {1.005f}), "1.01");
}

// A positive width pads on the left and a negative one on the right. Doubled braces stand for one
// brace, so {{{0}}} reads as a brace, the item and a brace. Bytes outside ASCII are copied
// unchanged, and true is written with a capital.
TEST(CompositeTest, ArgumentsOrderWidthAndEscapes) {
    EXPECT_EQ(Composite("{1} {0}", {"a", "b"}), "b a");
    EXPECT_EQ(Composite("{0,5}|{0,-5}|", {42}), "   42|42   |");
    EXPECT_EQ(Composite("{{{0}}}", {5}), "{5}");
    EXPECT_EQ(Composite("{0}金币", {"5"}), "5金币");
    EXPECT_EQ(Composite("{0} {1} {2}", {true, 0.1f, 2.5}), "True 0.1 2.5");
    EXPECT_EQ(Composite("{0}", {std::string("x")}), "x");
}

// One argument is passed, so index 0 is the only valid one. A faulty item stays visible in the
// output and raises no error.
TEST(CompositeTest, MalformedItemsAreCopiedAsWritten) {
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"{2}", "{2}"},      // no such argument
        {"{x}", "{x}"},      // not an index
        {"a{0", "a{0"},      // never closed
        {"a}b", "a}b"},      // lone closing brace
        {"{0;1}", "{0;1}"},  // junk after the index
        {"{0,}", "{0,}"},    // width without digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Composite(c.pattern, {1}), c.expected) << c.pattern;
    }
}

}  // namespace
}  // namespace engine::format
