#include "app/wumble_app.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/console.hpp"
#include "engine/log/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The game's hooks: its own scene instead of the demo, its own commands and state members.
TEST(WumbleApp, HooksReplaceTheSceneAndExtendTheConsole) {
    const fs::path root =
        fs::temp_directory_path() / ("wumble_app_hooks_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    const fs::path script = root / "script.txt";
    std::ofstream(script) << "hello\nstate\nfind Board\nfind Demo/Button\n";

    Options options;
    options.script = script.string();
    options.headless = true;
    options.dataDir = root / "data";
    AppHooks hooks;
    hooks.buildScene = [](engine::Runtime& runtime,
                          const HookContext& context) -> std::optional<std::string> {
        runtime.scene().CreateObject("Board");
        context.commands.Register("hello", [](const CommandLine&) {
            return Reply::Ok({{"hi", 1}});
        });
        context.commands.AddStateProvider(
            [](nlohmann::ordered_json& state) { state["cityName"] = "x"; });
        return std::nullopt;
    };
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunWumble(options, out, err, hooks), 0);
    engine::log::ConfigureStderrLog();
    ::unsetenv("XDG_STATE_HOME");

    std::vector<json> answers;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        answers.push_back(json::parse(line));
    }
    ASSERT_EQ(answers.size(), 4u) << out.str();
    EXPECT_EQ(answers[0]["hi"], 1);
    EXPECT_EQ(answers[1]["cityName"], "x");
    EXPECT_TRUE(answers[2]["ok"]);
    EXPECT_FALSE(answers[3]["ok"]);  // no demo scene
    EXPECT_TRUE(err.str().empty()) << err.str();
    fs::remove_all(root);
}

}  // namespace
}  // namespace app
