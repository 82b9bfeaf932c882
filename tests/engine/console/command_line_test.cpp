// The console's line words and its strict numbers.
#include "engine/console/command_line.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine::console
