/*
 * Runs the whole application through RunWumble on a short script, headless, and judges it by the
 * JSON answers it prints, one for each script line and in the same order. Each test works in its
 * own folder under the temp directory, which also holds the state home and the data folder. The
 * hooks bring the scene and extra console commands and have to be filled in before RunWumble is
 * called. The answers and the store are looked at after it returns, when the run is over.
 */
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
#include "engine/prefs/pref_store.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "tests/support/shell_run.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The game's hooks: its own scene instead of the demo, its own commands and state members.
TEST(WumbleApp, HooksReplaceTheSceneAndExtendTheConsole) {
    // The process id in the name keeps test processes that run side by side out of each other's
    // folder; the removal below clears what an earlier process with the same id may have left.
    const fs::path root =
        fs::temp_directory_path() / ("wumble_app_hooks_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    const fs::path script = root / "script.txt";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the run reads it.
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
        // The list after the provider names the members it adds, so the key in the lambda and the
        // key in the list have to stay the same.
        context.commands.AddStateProvider(
            [](nlohmann::ordered_json& state) { state["cityName"] = "x"; }, {"cityName"});
        // An empty optional reports that the scene was built; a string would be the reason for a
        // failure.
        return std::nullopt;
    };
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunWumble(options, out, err, hooks), 0);
    engine::log::ConfigureStderrLog();
    ::unsetenv("XDG_STATE_HOME");

    const std::vector<json> answers = wumble::test::JsonLines(out.str());
    // Fatal on purpose: the lines below index the answers and would read past the end if one were
    // missing.
    ASSERT_EQ(answers.size(), 4u) << out.str();
    EXPECT_EQ(answers[0]["hi"], 1);
    EXPECT_EQ(answers[1]["cityName"], "x");
    EXPECT_TRUE(answers[2]["ok"]);
    EXPECT_FALSE(answers[3]["ok"]);  // no demo scene
    EXPECT_TRUE(err.str().empty()) << err.str();
    fs::remove_all(root);
}

// A simulation reads the data folder's store once, writes nothing while it runs (the console's
// `peek` reads the file as the next start would) and writes the run back when it ends.
TEST(WumbleApp, ASimulationWritesTheStoreBackOnceAtTheEnd) {
    const fs::path root =
        fs::temp_directory_path() / ("wumble_app_simulate_" + std::to_string(::getpid()));
    fs::remove_all(root);
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    const fs::path data = root / "data";
    // The test never creates the root folder itself: opening the store makes it, which is why the
    // script is written only afterwards. The store is a temporary, released at the end of the
    // statement, so the run finds the value 1 in the folder.
    engine::SqlitePrefStore::Open(data)->SetInt("coins", 1);
    const fs::path script = root / "script.txt";
    // Six lines give six answers: 0 reads coins, 1 sets it to 2, 2 advances the time, 3 peeks at
    // coins, 4 sets earned and 5 peeks at earned. Adding a line shifts the indices checked below.
    std::ofstream(script) << "pref get coins\npref set coins int 2\nadvance 1\npeek coins\n"
                             "pref set earned int 5\npeek earned\n";

    Options options;
    options.script = script.string();
    options.headless = true;
    options.simulate = true;
    options.dataDir = data;
    AppHooks hooks;
    hooks.buildScene = [&data](engine::Runtime& runtime,
                               const HookContext& context) -> std::optional<std::string> {
        // Stores every frame, as the game's ledgers do.
        struct Earner final : engine::Component {
            void Update() override { engine::Prefs().SetInt("frames", ++frames); }
            int frames = 0;
        };
        runtime.scene().CreateObject("Earner").AddComponent<Earner>();
        // Captures the folder by reference, which holds because the command is called only inside
        // RunWumble, while the test's locals are alive.
        context.commands.Register("peek", [&data](const CommandLine& line) {
            const auto file = engine::SqlitePrefStore::Open(data);
            const std::string key(line.args.at(0));
            // -1 stands for a key that the file lacks, so it cannot be mistaken for any value this
            // test stores.
            return Reply::Ok({{"inFile", file->HasKey(key) ? file->GetInt(key) : -1},
                              {"frames", file->HasKey("frames")}});
        });
        return std::nullopt;
    };
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunWumble(options, out, err, hooks), 0) << err.str();
    engine::log::ConfigureStderrLog();
    ::unsetenv("XDG_STATE_HOME");

    const std::vector<json> answers = wumble::test::JsonLines(out.str());
    ASSERT_EQ(answers.size(), 6u) << out.str();
    EXPECT_EQ(answers[0]["value"], 1) << "the run starts from the folder's store";
    EXPECT_EQ(answers[3]["inFile"], 1) << "the run's set is not written while it lasts";
    EXPECT_EQ(answers[3]["frames"], false) << "nor are the frames' sets";
    EXPECT_EQ(answers[5]["inFile"], -1);
    const auto after = engine::SqlitePrefStore::Open(data);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetInt("coins"), 2) << "written back at the end";
    EXPECT_EQ(after->GetInt("earned"), 5);
    // The counter goes up by one per Update, so a value above 60 shows both that the advance ran
    // many frames and that the last of their sets reached the file.
    EXPECT_GT(after->GetInt("frames"), 60);
    fs::remove_all(root);
}

}  // namespace
}  // namespace app
