// The console's line words, its strict numbers and the floats of its answers.
#include "engine/console/command_line.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace engine::console {
namespace {

TEST(CommandLineWords, RestAfterKeepsTheTextAsWritten) {
    struct Case {
        const char* line;
        std::size_t count;
        const char* rest;
    };
    const Case cases[] = {
        {"pref set K string a  b ", 3, "a  b "},
        {"pref set K string", 3, ""},
        {"pref set K string ", 3, ""},
        {"pref set K string  lead", 3, " lead"},
        {"find Demo/A B", 0, "Demo/A B"},
        {"  find   x", 0, "  x"},
        {"find", 0, ""},
        {"pref get", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CommandLine::Parse(c.line).RestAfter(c.count), c.rest);
    }
}

TEST(ConsoleNumbers, ParsingIsStrict) {
    EXPECT_EQ(ParseInteger("42"), 42);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_EQ(ParseInteger("-3"), -3);
    for (const char* bad : {"", "4x", "1.0", "x", " 1", "+", "99999999999999999999"}) {
        EXPECT_FALSE(ParseInteger(bad).has_value()) << bad;
    }
    EXPECT_EQ(ParseNumber("2.5"), 2.5);
    EXPECT_EQ(ParseNumber("+60"), 60.0);
    EXPECT_EQ(ParseNumber("-0.25"), -0.25);
    for (const char* bad : {"", "1,5", "inf", "nan", "1e999", "--1", "0x10"}) {
        EXPECT_FALSE(ParseNumber(bad).has_value()) << bad;
    }
}

// A float is answered as its shortest decimal, which reads back to the same float; a point as
// the pair of its coordinates.
TEST(ConsoleNumbers, FloatsAreWrittenAsTheirShortestDecimal) {
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"},      {1.0f / 3.0f, "0.33333334"}, {-2.5f, "-2.5"},
        {1.0e-7f, "1e-07"}, {16777216.0f, "16777216.0"}, {0.0f, "0.0"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        const double shown = FloatForDisplay(value);
        EXPECT_EQ(static_cast<float>(shown), value);
        EXPECT_EQ(nlohmann::ordered_json(shown).dump(), text);
    }
    EXPECT_EQ(PointForDisplay({0.1f, -3.0f}).dump(), "[0.1,-3.0]");
}

}  // namespace
}  // namespace engine::console
