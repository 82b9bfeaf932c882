#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/console.hpp"
#include "engine/console/command_registry.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/city.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/game_context.hpp"
#include "game/services/service.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"
#include "tests/support/temp_dir.hpp"

// The whole game as the program installs it (every folder's entry point) on a headless runtime on
// the virtual clock, in the shared test world (a clean in-memory store, every service at its null
// object, the test's own city), its requests going nowhere, driven through the script console.
namespace wumble::testing {

class TasksGame : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartMs = 1772359200000;  // 2026-03-01 10:00:00 UTC

    void SetUp() override;
    void TearDown() override;

    // The city the game starts on; change it before Start.
    City& record() { return world_->city().currentCity(); }
    // `count` unpacked pieces of `level` in the first slots; before Start.
    void PlacePieces(int count, std::int32_t level);
    // Runs every entry point, then two frames, then (with `passLaunchPage`) gets past the launch
    // page through its play button; from then on the coins paid to the ledger are noted in
    // `coinsAdded`.
    void Start();
    // Off: the test meets the board at its start, the launch page still over it.
    bool passLaunchPage = true;

    // One console line and its answer.
    nlohmann::json Run(std::string_view line);
    // Taps the object at `path` through the console's pointer; fails the test when it cannot.
    void Tap(std::string_view path);
    // The console's `state`.
    nlohmann::json State();
    // Whether the object at `path` is shown.
    bool Shown(std::string_view path);
    // The text of the object at `path` (its first text).
    std::string TextOf(std::string_view path);
    void Frames(int count);
    void Advance(double seconds);

    // The current city's stored coins.
    std::int64_t StoredCoins();
    // The number of payments of `amount` the ledger received.
    int Paid(std::int64_t amount) const;

    engine::Runtime& runtime() { return *runtime_; }
    CityManager& city() { return world_->city(); }

    std::vector<std::int64_t> coinsAdded;

  private:
    std::optional<test::GameWorld> world_;
    std::optional<test::TempDir> dir_;
    std::unique_ptr<engine::Runtime> runtime_;
    engine::console::CommandRegistry commands_;
    std::unique_ptr<app::Console> console_;
    std::unique_ptr<GameContext> context_;
    std::optional<test::CoinTap> coinTap_;
    ServiceHandle<CoinLedger> coinTapInstalled_;
};

}  // namespace wumble::testing
