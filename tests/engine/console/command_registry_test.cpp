// The console's registry: commands by name, `state` members with one writer each.
#include "engine/console/command_registry.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log.hpp"

namespace engine::console {
namespace {

using nlohmann::ordered_json;

// Two writers both name level. The one registered first wins, so 3 stays, 9 is dropped with a
// logged error, and the second writer's coins still lands. Since ordered_json keeps insertion
// order, the exact text also fixes the order of the members: those of the earlier registration
// come first.
TEST(CommandRegistry, EachStateMemberHasOneWriter) {
    CommandRegistry registry;
    registry.AddStateProvider(
        [](ordered_json& state) {
            state["cityName"] = "Shanghai";
            state["level"] = 3;
        },
        {"cityName", "level"});
    registry.AddStateProvider(
        [](ordered_json& state) {
            state["level"] = 9;  // written twice: the first writer's value stays
            state["coins"] = 600;
        },
        {"level", "coins"});
    // Opened after both registrations, so the error it holds comes from running the writers in
    // WriteState.
    log::Capture capture;
    const ordered_json state = registry.WriteState();
    EXPECT_EQ(state.dump(), R"({"cityName":"Shanghai","level":3,"coins":600})");
    EXPECT_TRUE(capture.Contains(log::Level::Error, "the state member level is written twice"));
}

// Naming is checked at two moments: an empty list of names is reported when the writer is
// registered, and a member beyond the named ones when the writer runs. Neither stops the remaining
// writers from giving their members.
TEST(CommandRegistry, AWriterMustNameWhatItWrites) {
    CommandRegistry registry;
    int unnamedRuns = 0;
    {
        // The block ends this capture before the loop below opens its own.
        log::Capture capture;
        registry.AddStateProvider(
            [&unnamedRuns](ordered_json& state) {
                ++unnamedRuns;
                state["dialog"] = nullptr;
            },
            {});
        EXPECT_TRUE(capture.Contains(log::Level::Error, "a state writer names no member"));
    }
    registry.AddStateProvider(
        [](ordered_json& state) {
            state["coins"] = 600;
            state["level"] = 2;  // beyond what it names
        },
        {"coins"});
    // This writer replaces the whole state by a number. The coins written before it must survive,
    // and its own cash stays absent from the answer.
    registry.AddStateProvider([](ordered_json& state) { state = 5; }, {"cash"});
    // Registered last to show that a writer after the faulty ones still gets an object to write
    // into.
    registry.AddStateProvider([](ordered_json& state) { state["xp"] = 3; }, {"xp"});
    const std::vector<std::string_view> levelOnly = {"level"};
    // No writer names level, so the partial query runs none of them: the answer is an empty object
    // and neither error is logged.
    for (const bool whole : {true, false}) {
        log::Capture capture;
        const ordered_json state = whole ? registry.WriteState() : registry.WriteState(levelOnly);
        EXPECT_EQ(state.dump(), whole ? R"({"coins":600,"xp":3})" : R"({})") << whole;
        EXPECT_EQ(unnamedRuns, 0) << "a writer that names nothing is never run";
        EXPECT_EQ(capture.Contains(log::Level::Error, "the state member level is not named"), whole)
            << "a partial query of level does not run the writer of coins";
        EXPECT_EQ(capture.Contains(log::Level::Error, "made the state other than an object"),
                  whole);
    }
}

// The counters show which writers ran, and the text shows which members were let through. A writer
// runs once if it names at least one queried member, and members it writes that were not asked for
// are left out.
TEST(CommandRegistry, AQueryOfSomeMembersRunsOnlyTheirWriters) {
    CommandRegistry registry;
    int boardRuns = 0;
    int cityRuns = 0;
    int dialogRuns = 0;
    registry.AddStateProvider(
        [&cityRuns](ordered_json& state) {
            ++cityRuns;
            state["city"] = ordered_json::object();
        },
        {"city"});
    registry.AddStateProvider(
        [&boardRuns](ordered_json& state) {
            ++boardRuns;
            state["coins"] = 600;
            state["slots"] = ordered_json::array();
        },
        {"coins", "slots"});
    registry.AddStateProvider(
        [&dialogRuns](ordered_json& state) {
            ++dialogRuns;
            state["dialog"] = nullptr;
            state["coins"] = 5;  // a second writer: the first one's value stays
        },
        {"dialog", "coins"});
    struct Case {
        std::vector<std::string_view> members;
        const char* expected;
        int board;
        int city;
        int dialog;
    };
    // Querying slots and coins runs the board writer once, not twice, and the dialog writer too,
    // since that one also names coins. Its 5 loses to 600 and its dialog is left out as not asked
    // for. Members follow the writers' order, so coins comes before slots. An unknown member is
    // simply absent.
    const Case cases[] = {
        {{"slots"}, R"({"slots":[]})", 1, 0, 0},
        {{"slots", "coins"}, R"({"coins":600,"slots":[]})", 1, 0, 1},
        {{"dialog"}, R"({"dialog":null})", 0, 0, 1},
        {{"city", "dialog", "nothing"}, R"({"city":{},"dialog":null})", 0, 1, 1},
        {{"nothing"}, R"({})", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The registry and its counters are shared by the cases, so the counts start again for
        // each.
        boardRuns = cityRuns = dialogRuns = 0;
        log::Capture capture;
        EXPECT_EQ(registry.WriteState(c.members).dump(), c.expected) << c.expected;
        EXPECT_EQ(boardRuns, c.board) << c.expected;
        EXPECT_EQ(cityRuns, c.city) << c.expected;
        EXPECT_EQ(dialogRuns, c.dialog) << c.expected;
        // The double write can only be noticed when both writers of coins ran, which happens in
        // the second case alone.
        EXPECT_EQ(capture.Contains(log::Level::Error, "the state member coins is written twice"),
                  c.board == 1 && c.dialog == 1)
            << c.expected;
    }
    EXPECT_EQ(registry.WriteState().dump(), R"({"city":{},"coins":600,"slots":[],"dialog":null})");
}

TEST(CommandRegistry, CommandsAnswerOneLineAndFailuresBecomeErrors) {
    CommandRegistry registry;
    registry.Register("hello", [](const CommandLine& line) {
        return Reply::Ok({{"args", line.args.size()}});
    });
    // The return type is spelled out because a body that only throws would be deduced as void.
    registry.Register(
        "broken", [](const CommandLine&) -> Reply { throw std::runtime_error("out of order"); });
    EXPECT_TRUE(registry.HasCommand("hello"));
    // The names come back sorted, although hello was registered first.
    EXPECT_EQ(registry.CommandNames(), (std::vector<std::string>{"broken", "hello"}));
    EXPECT_EQ(*registry.Execute("hello a b"), R"({"ok":true,"args":2})");
    EXPECT_EQ(*registry.Execute("nope"), R"({"ok":false,"error":"unknown command: nope"})");
    EXPECT_EQ(*registry.Execute("broken"), R"({"ok":false,"error":"broken failed: out of order"})");
    // Comments and blank lines get no answer at all, which differs from the error an unknown
    // command gets.
    EXPECT_FALSE(registry.Execute("# a comment").has_value());
    EXPECT_FALSE(registry.Execute("   ").has_value());
}

}  // namespace
}  // namespace engine::console
