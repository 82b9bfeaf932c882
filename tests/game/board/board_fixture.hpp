#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {

using test::TestCityManager;

// One building placed on the board before the scene starts.
struct Placed {
    std::int32_t slot = 0;
    std::int32_t id = 0;
    bool unpacked = true;
    ChestType type = ChestType::normal;
};

// The main scene in a headless runtime on a virtual clock, in the shared test world (a clean
// in-memory store, every service at its null object, the test's own city manager), with a seeded
// random source and a log of the board's events, analytics records and coins.
class BoardScene : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartMs = 1772359200000;  // 2026-03-01 10:00:00 UTC

    void SetUp() override;
    void TearDown() override;

    // Empties the board and places `pieces`; call before Build.
    void Place(const std::vector<Placed>& pieces);
    // Builds the main scene and runs two frames so that every piece has started. With
    // `withLaunchPage`, the launch page is built over it and passed through the pointer (its
    // play button tapped, the bar run to its end) before Build returns.
    void Build();

    // Whether Build puts the launch page over the board and gets past it (off: the board alone,
    // as a test of the board itself wants it; nothing then ends the launch).
    bool withLaunchPage = false;

    void Frames(int count);
    void Advance(float seconds);

    [[nodiscard]] engine::GameObject& SlotObject(std::int32_t index) const;
    [[nodiscard]] engine::Vec2 SlotCentre(std::int32_t index) const;
    [[nodiscard]] engine::Vec2 TrashCentre() const;
    [[nodiscard]] MergeHouse* PieceIn(std::int32_t index) const;
    [[nodiscard]] std::int32_t StoredId(std::int32_t index) const;
    [[nodiscard]] std::int32_t PieceCount() const;

    // Presses at `from`, moves to `to` over several frames and releases there.
    void DragBetween(engine::Vec2 from, engine::Vec2 to, int settleFrames = 30);
    void Tap(engine::Vec2 at);

    [[nodiscard]] int Count(EventName event) const;
    [[nodiscard]] int CountAnalytics(std::string_view name) const;

    engine::Runtime& runtime() { return *runtime_; }
    CityManager& city() { return world_->city(); }
    City& record() { return world_->city().currentCity(); }
    // The analytics records and sounds raised since the set-up.
    test::RecordLog& records() { return *records_; }
    engine::GameObject& root() { return *root_; }

    std::vector<std::string> events;
    std::vector<std::int64_t> coinsAdded;
    std::vector<MergeHouse*> mergedHouses;

  private:
    static constexpr std::array<EventName, 9> kLogged = {
        EventDefine::MergeHouse, EventDefine::OpenHouse,    EventDefine::SellBuilding,
        EventDefine::BeginDrag,  EventDefine::EndDrag,      EventDefine::GridUpgradeClick,
        EventDefine::GridAdd,    EventDefine::MergeFortune, EventDefine::PuzzleDestory};

    template <std::size_t... I>
    void ConnectAll(std::index_sequence<I...>) {
        (connections_.push_back(EventManager::Instance().Connect(
             kLogged[I], EventHandler::Bind<&BoardScene::On<I>>(*this, life_))),
         ...);
    }
    template <std::size_t I>
    void On(void* /*sender*/, const EventArgs* args) {
        events.emplace_back(kLogged[I].Name());
        if (const auto* merge = EventArgsAs<MergeHouseArg>(args)) {
            mergedHouses.push_back(merge->house);
        }
    }

    std::optional<test::GameWorld> world_;
    std::optional<test::RecordLog> records_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::optional<test::CoinTap> coinTap_;
    ServiceHandle<CoinLedger> coinTapInstalled_;
    engine::GameObject* root_ = nullptr;
    std::vector<EventConnection> connections_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace wumble::testing
