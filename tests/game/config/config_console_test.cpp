// `config get KEY` in a run of the game's entry points: each key answers the value the game
// reads and where it came from — the in-app defaults, remote_config.json of the data folder, or
// the real game server's document on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/console/command_registry.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/config/config_module.hpp"
#include "game/config/remote_config_manager.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_module.hpp"
#include "game/services/game_context.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/services.hpp"
#include "platform/android/android_side.hpp"
#include "tests/game/config/config_fixture.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble {
namespace {

using nlohmann::json;

// Installs services, net and configuration together, so values travel the whole way from their
// source to the console. A test prepares its file and server first, then calls Run(), then asks
// through Execute().
class ConfigConsoleTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // A test that stopped before Run() has no context. Otherwise it is shut down before it is
        // destroyed, and only then are the Android side and the net settings put back for the next
        // test.
        if (context_) {
            context_->Shutdown();
            context_.reset();
        }
        platform::SetAndroidSide(nullptr);
        testing::RestoreNetSettings();
    }

    void Run(const LaunchSettings& launch) {
        context_ = std::make_unique<GameContext>(runtime_, commands_, launch);
        InstallServices(*context_);
        InstallNet(*context_);
        InstallConfig(*context_);
        ASSERT_FALSE(context_->refusal().has_value());
    }

    json Execute(const std::string& line) { return json::parse(*commands_.Execute(line)); }

    // Frames until `done`, with real time passing for the workers; false after about 20 s.
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            runtime_.StepVirtualFrame();
            if (done()) {
                return true;
            }
            // Virtual frames take almost no real time, so without this pause the loop could end
            // before the network threads had answered.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void WriteFile(const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // Run() starts the game.
        std::ofstream(folder_.path() / "remote_config.json") << text;
    }

    test::GameWorld world_{{.manualClock = false, .city = false}};
    test::TempDir folder_{"config-console"};
    engine::Runtime runtime_{testing::VirtualOptions()};
    engine::console::CommandRegistry commands_;
    // Declared last, so it is destroyed before the runtime and the command registry it was built
    // with.
    std::unique_ptr<GameContext> context_;
};

TEST_F(ConfigConsoleTest, EachKeyAnswersItsValueFromTheDefaultsTheFileOrTheServer) {
    server::ServerOptions options;
    // The first value is a string that itself holds JSON, the second a plain object. The console
    // must answer both as text.
    options.api.remoteConfig = json::parse(
        R"({"kIntervalAdExperience":"{\"intervalC\":90,\"intervalB\":45,\"intervalA\":15}",)"
        R"("CONFIG_EVALUATE_VER_CTRL":{"v_android":1,"v_ios":1}})");
    test::LoopbackServer game(options);
    ASSERT_TRUE(game.Ok()) << game.Error();
    // CONFIG_EVALUATE_VER_CTRL is in the file and on the server, to show that the server wins.
    // CONFIG_LITTLE_CASH is only in the file.
    WriteFile(R"({"CONFIG_LITTLE_CASH":"0","CONFIG_EVALUATE_VER_CTRL":"{}"})");
    LaunchSettings launch;
    launch.dataFolder = folder_.path();
    launch.serverHostUs = game.Host();
    launch.serverHostAp = game.Host();
    launch.caFile = game.CaFile();
    Run(launch);

    // The fetch runs in the background. Until it is in force the key would answer from another
    // source, so the comparisons have to wait.
    ASSERT_TRUE(FramesUntil(
        [&] { return Execute("config get kIntervalAdExperience")["source"] == "server"; }));

    struct Case {
        const char* key;
        json value;
        const char* source;
    };
    // Covers the order of precedence: server before file, file before default.
    const Case cases[] = {
        {"kIntervalAdExperience", R"({"intervalC":90,"intervalB":45,"intervalA":15})", "server"},
        {"CONFIG_EVALUATE_VER_CTRL", R"({"v_android":1,"v_ios":1})", "server"},
        {"CONFIG_LITTLE_CASH", "0", "file"},
        {"CONFIG_REDEEM_PAGE_LIST_DATA", RemoteConfigManager::DefaultRedeemPageData(), "default"},
        {"CONFIG_AD_UNIT_STRATEGY", BuiltInAdUnitStrategy(), "default"},
    };
    for (const Case& c : cases) {
        const json answer = Execute(std::string("config get ") + c.key);
        EXPECT_EQ(answer["ok"], true) << c.key;
        EXPECT_EQ(answer["value"], c.value) << c.key;
        EXPECT_EQ(answer["source"], c.source) << c.key;
    }
    // What the game reads follows: the server's intervals, and no rating offer below version 1.
    const auto intervals = Service<RemoteConfig>::Get().adIntervalData();
    ASSERT_TRUE(intervals.has_value());
    EXPECT_EQ(intervals->intervalB, 45);
    // The threshold of 1 is not above the app's version, so the rating dialog is not offered.
    EXPECT_FALSE(Service<RemoteConfig>::Get().shouldShowEvaluateDialog());

    // An unknown key, a missing key, a missing subcommand and an unsupported one each get an error
    // reply with a text.
    for (const char* line : {"config get nothing_here", "config get", "config", "config set a b"}) {
        const json answer = Execute(line);
        EXPECT_EQ(answer["ok"], false) << line;
        EXPECT_TRUE(answer["error"].is_string()) << line;
    }
}

// No server answers and the file cannot be read: the defaults stay, and the game goes on.
TEST_F(ConfigConsoleTest, WithoutAReadableSourceTheDefaultsStay) {
    WriteFile("{ not json");
    std::string host;
    {
        // Lives only inside this block. Its host stays a well-formed address, but no server
        // answers there any more.
        test::LoopbackServer gone;
        ASSERT_TRUE(gone.Ok()) << gone.Error();
        host = gone.Host();
    }
    LaunchSettings launch;
    launch.dataFolder = folder_.path();
    launch.serverHostUs = host;
    launch.serverHostAp = host;
    // Created before Run() so that it also catches the lines logged during start-up.
    engine::log::Capture log;
    Run(launch);
    // Waits for the failed fetch, so that the defaults are checked after it and not merely before
    // it.
    ASSERT_TRUE(FramesUntil(
        [&] { return log.Contains(engine::log::Level::Info, "Fetch encountered an error."); }));
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "remote_config.json is not a JSON object"));
    EXPECT_EQ(Execute("config get CONFIG_LITTLE_CASH"),
              json::parse(R"({"ok":true,"value":"1","source":"default"})"));
    const auto intervals = Service<RemoteConfig>::Get().adIntervalData();
    ASSERT_TRUE(intervals.has_value());
    // 180 is the built-in interval: neither the unreadable file nor the failed fetch has changed
    // it.
    EXPECT_EQ(intervals->intervalC, 180);
}

}  // namespace
}  // namespace wumble
