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

TEST(CommandRegistry, EachStateMemberHasOneWriter) {
    CommandRegistry registry;
    registry.AddStateProvider([](ordered_json& state) {
        state["cityName"] = "Shanghai";
        state["level"] = 3;
    });
    registry.AddStateProvider([](ordered_json& state) {
        state["level"] = 9;  // written twice: the first writer's value stays
        state["coins"] = 600;
    });
    log::Capture capture;
    const ordered_json state = registry.WriteState();
    EXPECT_EQ(state.dump(), R"({"cityName":"Shanghai","level":3,"coins":600})");
    EXPECT_TRUE(capture.Contains(log::Level::Error, "the state member level is written twice"));
}

TEST(CommandRegistry, AQueryOfSomeMembersRunsOnlyTheirWritersAndThoseThatNameNone) {
    CommandRegistry registry;
    int boardRuns = 0;
    int cityRuns = 0;
    int unnamedRuns = 0;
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
            state["level"] = 2;  // beyond what it names: left out of every partial query
        },
        {"coins", "slots"});
    registry.AddStateProvider([&unnamedRuns](ordered_json& state) {
        ++unnamedRuns;
        state["dialog"] = nullptr;
        state["coins"] = 5;  // a second writer: the first one's value stays
    });
    struct Case {
        std::vector<std::string_view> members;
        const char* expected;
        int board;
        int city;
    };
    const Case cases[] = {
        {{"slots", "coins"}, R"({"coins":600,"slots":[]})", 1, 0},
        {{"dialog"}, R"({"dialog":null})", 0, 0},
        {{"city", "dialog", "nothing"}, R"({"city":{},"dialog":null})", 0, 1},
        {{"level"}, R"({})", 0, 0},
    };
    for (const Case& c : cases) {
        boardRuns = cityRuns = unnamedRuns = 0;
        log::Capture capture;
        EXPECT_EQ(registry.WriteState(c.members).dump(), c.expected) << c.expected;
        EXPECT_EQ(boardRuns, c.board) << c.expected;
        EXPECT_EQ(cityRuns, c.city) << c.expected;
        EXPECT_EQ(unnamedRuns, 1) << "a writer that names nothing may write any member";
        EXPECT_EQ(capture.Contains(log::Level::Error, "the state member coins is written twice"),
                  c.board == 1)
            << c.expected;
    }
    EXPECT_EQ(registry.WriteState().dump(),
              R"({"city":{},"coins":600,"slots":[],"level":2,"dialog":null})");
}

TEST(CommandRegistry, CommandsAnswerOneLineAndFailuresBecomeErrors) {
    CommandRegistry registry;
    registry.Register("hello", [](const CommandLine& line) {
        return Reply::Ok({{"args", line.args.size()}});
    });
    registry.Register(
        "broken", [](const CommandLine&) -> Reply { throw std::runtime_error("out of order"); });
    EXPECT_TRUE(registry.HasCommand("hello"));
    EXPECT_EQ(registry.CommandNames(), (std::vector<std::string>{"broken", "hello"}));
    EXPECT_EQ(*registry.Execute("hello a b"), R"({"ok":true,"args":2})");
    EXPECT_EQ(*registry.Execute("nope"), R"({"ok":false,"error":"unknown command: nope"})");
    EXPECT_EQ(*registry.Execute("broken"), R"({"ok":false,"error":"broken failed: out of order"})");
    EXPECT_FALSE(registry.Execute("# a comment").has_value());
    EXPECT_FALSE(registry.Execute("   ").has_value());
}

}  // namespace
}  // namespace engine::console
