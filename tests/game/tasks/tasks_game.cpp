/*
 * Starts the installed game for a test and steers it by console lines. `SetUp` makes the world,
 * the data folder, the runtime and the console, but no game context, which leaves the test room to
 * change the city. `Start` then creates the context, runs the entry points and puts a tap on the
 * coin ledger. Taps, lookups and time jumps go through `Run`, while `Frames` steps the runtime
 * directly. `TearDown` takes it apart in an order that keeps what is still in use alive.
 */
#include "tests/game/tasks/tasks_game.hpp"

#include <algorithm>

#include "app/game_hooks.hpp"
#include "engine/core/random.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/building.hpp"
#include "game/board/city_manager.hpp"
#include "tests/game/config/config_fixture.hpp"
#include "tests/support/launch_pass.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble::testing {

void TasksGame::SetUp() {
    coinsAdded.clear();
    UseUnreachableServer();
    test::WorldOptions world;
    world.manualClock = false;  // the runtime's virtual clock
    world_.emplace(world);
    dir_.emplace("wumble-tasks-game");
    // A fixed seed makes the random draws repeat from run to run.
    engine::Random::Instance().Seed(20261225);
    runtime_ = test::VirtualRuntime(kStartMs);
    // The console shares `commands_` with the context made later in `Start`, so commands
    // registered there can be reached from here.
    console_ = std::make_unique<app::Console>(*runtime_, &world_->store(), commands_);
}

void TasksGame::TearDown() {
    // The handle ends before the tap it refers to is destroyed.
    coinTapInstalled_.End();
    coinTap_.reset();
    // As the program ends a run: the context's shutdown, the scene, then the context.
    if (context_) {
        // There is no context when a test ends without calling `Start`.
        context_->Shutdown();
    }
    console_.reset();
    runtime_.reset();
    context_.reset();
    RestoreNetSettings();
    dir_.reset();
    world_.reset();
}

// Writes every slot, so pieces already on the board are cleared past `count`. A count above the
// number of slots simply fills the board. Level 5 gives the piece id 10005.
void TasksGame::PlacePieces(int count, std::int32_t level) {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCitySlotCount); ++i) {
        const bool placed = i < count;
        city().SetBuilding(
            i,
            placed ? std::make_shared<Building>(10000 + level, true, ChestType::normal) : nullptr);
    }
}

void TasksGame::Start() {
    LaunchSettings launch;
    launch.dataFolder = dir_->path() / "data";
    launch.serverHostUs = "127.0.0.1:1";
    launch.serverHostAp = "127.0.0.1:1";
    context_ = std::make_unique<GameContext>(*runtime_, commands_, launch);
    for (const app::EntryPoint install : app::GameEntryPoints()) {
        install(*context_);
        // A failed assertion leaves `Start` only; the test's body goes on after the call.
        ASSERT_FALSE(context_->refusal().has_value()) << *context_->refusal();
    }
    Frames(2);
    // Past the launch page as a player gets there, so the board is the player's.
    if (passLaunchPage) {
        ASSERT_TRUE(test::PassLaunchPage(*runtime_));
    }
    // Wraps the ledger installed at this moment, so it has to come after the entry points and
    // before the tap takes the ledger's place.
    coinTap_.emplace(Service<CoinLedger>::Get(), coinsAdded);
    coinTapInstalled_.Reset(*coinTap_);
}

nlohmann::json TasksGame::Run(std::string_view line) {
    const auto answer = console_->Execute(line);
    EXPECT_TRUE(answer.has_value()) << line;
    return answer ? nlohmann::json::parse(*answer) : nlohmann::json();
}

void TasksGame::Tap(std::string_view path) {
    const nlohmann::json answer = Run("tap " + std::string(path));
    EXPECT_EQ(answer["ok"], true) << answer;
}

nlohmann::json TasksGame::State() {
    return Run("state");
}

bool TasksGame::Shown(std::string_view path) {
    const nlohmann::json answer = Run("find " + std::string(path));
    // The second key is read only when the object was found, as a failed answer need not carry it.
    return answer["ok"] == true && answer["activeInHierarchy"] == true;
}

std::string TasksGame::TextOf(std::string_view path) {
    const nlohmann::json answer = Run("find " + std::string(path));
    EXPECT_EQ(answer["ok"], true) << answer;
    return answer["text"].is_string() ? answer["text"].get<std::string>() : std::string();
}

void TasksGame::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        runtime_->StepVirtualFrame();
    }
}

void TasksGame::Advance(double seconds) {
    Run("advance " + std::to_string(seconds));
}

std::int64_t TasksGame::StoredCoins() {
    // The fallback of -1 tells a city with nothing stored from one that holds zero coins.
    return std::stoll(engine::Prefs().GetString(city().currentCityName() + "COINS", "-1"));
}

int TasksGame::Paid(std::int64_t amount) const {
    return static_cast<int>(std::count(coinsAdded.begin(), coinsAdded.end(), amount));
}

}  // namespace wumble::testing
