// The console's registry: commands by name, `state` members with one writer each.
#include "engine/console/command_registry.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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
