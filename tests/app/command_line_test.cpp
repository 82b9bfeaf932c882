/*
 * Checks that command-line arguments turn into either an Options value or an exit code. Tests hand
 * their arguments to Parse, which adds the program name and captures both output streams, and then
 * look at which side of the variant came back. The last two tests call ParseWindowSize and
 * ParseSeed directly with texts at and just beyond the edges of what they accept.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace app {
namespace {

// Takes the arguments by value because it puts the program name in front of them. The output texts
// are handed back only to callers that pass a pointer for them.
std::variant<Options, int> Parse(std::vector<std::string> args, std::string* outText = nullptr,
                                 std::string* errText = nullptr) {
    args.insert(args.begin(), "wumble");
    std::vector<const char*> argv;
    for (const auto& a : args) {
        // These pointers borrow from the strings in `args`, so the program name has to be inserted
        // before this loop: a later insertion could move the strings and leave the pointers
        // dangling.
        argv.push_back(a.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    auto result = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    if (outText != nullptr) {
        *outText = out.str();
    }
    if (errText != nullptr) {
        *errText = err.str();
    }
    return result;
}

TEST(CommandLine, OptionsAreRead) {
    const auto parsed = Parse({"--script", "-", "--data-dir", "/tmp/w", "--seed", "42",
                               "--window-size", "300x500", "--renderer", "software"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const Options& o = std::get<Options>(parsed);
    EXPECT_EQ(o.script, "-");
    EXPECT_TRUE(o.headless);  // a script implies headless
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/w"));
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.windowWidth, 300);
    EXPECT_EQ(o.windowHeight, 500);
    EXPECT_FALSE(o.quitAfterFrames.has_value());
    // A frame limit goes with --headless; together with --script it is refused, as the list of bad
    // arguments below shows.
    EXPECT_EQ(
        std::get<Options>(Parse({"--headless", "--quit-after-frames", "120"})).quitAfterFrames,
        120);
    EXPECT_EQ(o.renderer, engine::RendererChoice::Software);
    EXPECT_EQ(std::get<Options>(Parse({"--renderer", "gpu"})).renderer,
              engine::RendererChoice::Gpu);
    // A script alone is not a simulation, it has to be asked for.
    EXPECT_FALSE(o.simulate);
    EXPECT_TRUE(std::get<Options>(Parse({"--script", "-", "--simulate"})).simulate);
}

TEST(CommandLine, DefaultsAreTheWindow) {
    const auto parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const Options& o = std::get<Options>(parsed);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.script.has_value());
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.dataDir.has_value());
    EXPECT_EQ(o.windowWidth, 450);
    EXPECT_EQ(o.windowHeight, 800);
    EXPECT_EQ(o.renderer, engine::RendererChoice::Auto);
    EXPECT_TRUE(std::get<Options>(Parse({"--headless"})).headless);
}

TEST(CommandLine, HelpAndErrorsEndAtOnce) {
    std::string out;
    std::string err;
    // Help is a success: code 0, with the text on the output stream. The bad arguments below give
    // a nonzero code and a text on the error stream.
    auto parsed = Parse({"--help"}, &out, &err);
    ASSERT_TRUE(std::holds_alternative<int>(parsed));
    EXPECT_EQ(std::get<int>(parsed), 0);
    for (const char* option : {"--headless", "--script", "--data-dir", "--seed", "--window-size",
                               "--quit-after-frames", "--renderer"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }

    // Each row is one whole command line. Among the less obvious ones, 0x800 is a width of zero,
    // not a hexadecimal number, and 18446744073709551616 is 2^64, one more than a 64-bit seed can
    // hold.
    const std::vector<std::vector<std::string>> bad = {
        {"--window-size", "450"},
        {"--window-size", "0x800"},
        {"--window-size", "450x"},
        {"--window-size", "axb"},
        {"--renderer", "opengl"},
        {"--simulate"},  // only a script's run is a simulation
        {"--headless", "--simulate"},
        {"--renderer"},
        {"--seed", "many"},
        {"--seed", "-5"},
        {"--seed", "18446744073709551616"},
        {"--script"},
        {"--quit-after-frames", "0"},
        {"--quit-after-frames", "soon"},
        {"--quit-after-frames", "3", "--script", "-"},
        {"--frobnicate"},
        {"extra"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.front());
        // Parse overwrites both texts, so a message left by the previous row cannot satisfy the
        // check on `err`.
        parsed = Parse(args, &out, &err);
        ASSERT_TRUE(std::holds_alternative<int>(parsed));
        EXPECT_NE(std::get<int>(parsed), 0);
        EXPECT_FALSE(err.empty());
    }
}

TEST(CommandLine, WindowSizeText) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> size;
    };
    // 16384 is accepted for an edge and 16385 is not. A capital X separates as well, but signs,
    // spaces and a third number are refused instead of being skipped or cut off.
    const Case cases[] = {
        {"450x800", std::pair{450, 800}},
        {"1X2", std::pair{1, 2}},
        {"16384x16384", std::pair{16384, 16384}},
        {"16385x10", std::nullopt},
        {"x800", std::nullopt},
        {"450x800x2", std::nullopt},
        {"-450x800", std::nullopt},
        {"450 x 800", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseWindowSize(c.text), c.size) << c.text;
    }
}

TEST(CommandLine, SeedText) {
    // The whole unsigned 64-bit range is accepted, from 0 to 2^64 - 1. Anything besides digits is
    // refused, even the leading space or plus sign that the standard library's number functions
    // would let pass.
    EXPECT_EQ(ParseSeed("0"), 0u);
    EXPECT_EQ(ParseSeed("18446744073709551615"), UINT64_MAX);
    for (const char* bad : {"", "-1", "+1", "1.5", "18446744073709551616", "12a", " 3"}) {
        EXPECT_FALSE(ParseSeed(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace app
