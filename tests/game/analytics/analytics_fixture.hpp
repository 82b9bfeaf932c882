#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/board/level_progress.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/game_world.hpp"

namespace wumble {

// A fake Android side in the shared test world, and a board whose base data are known:
// discovered level 7, player level 3, and more coins than 32 bits hold.
class AnalyticsTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kCoins = 1234567890123;

    void SetUp() override {
        world_.emplace();
        fakeAndroid_.emplace();
        android = &fakeAndroid_->side();
        City& city = world_->city().currentCity();
        city.discover = 7;
        city.level = 3;
        scene_.emplace();
        Board(true, true);
    }
    void TearDown() override {
        scene_.reset();
        fakeAndroid_.reset();
        world_.reset();
    }

    // The level progress and the coin ledger exist or not.
    void Board(bool levelProgress, bool ledger) {
        Keep<LevelProgress>("LevelProgress", levelProgress);
        if (CurrencyManager* manager = Keep<CurrencyManager>("CurrencyManager", ledger)) {
            manager->coins = kCoins;
        }
    }

    // The cash ledger, holding `balance`.
    void CashLedger(float balance) {
        Keep<CoinDataManager>("CoinDataManager", true)->currentCoinCount = balance;
    }

    platform::FakeAndroidSide* android = nullptr;

  private:
    template <class C>
    C* Keep(const char* name, bool wanted) {
        engine::GameObject* object = scene_->Find(name);
        if (!wanted) {
            if (object != nullptr) {
                engine::Destroy(*object);
                scene_->FlushDestroyed();
            }
            return nullptr;
        }
        return object != nullptr ? object->GetComponent<C>()
                                 : &scene_->CreateObject(name).AddComponent<C>();
    }

    std::optional<test::GameWorld> world_;
    std::optional<engine::Scene> scene_;
    std::optional<test::FakeAndroid> fakeAndroid_;
};

}  // namespace wumble
