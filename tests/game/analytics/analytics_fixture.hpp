#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/analytics/analytics_seams.hpp"
#include "platform/android/fake_android_side.hpp"

namespace wumble {

// A fake Android side, an empty preference store and a board whose base data are known:
// discovered level 7, player level 3, and more coins than 32 bits hold.
class AnalyticsTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kCoins = 1234567890123;

    void SetUp() override {
        previousStore_ = engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        auto fake = std::make_unique<platform::FakeAndroidSide>();
        android = fake.get();
        previousSide_ = platform::SetAndroidSide(std::move(fake));
        AnalyticsSeams& seams = AnalyticsSeams::Instance();
        seams = AnalyticsSeams{};
        seams.CityManager.exists = [this] { return cityExists; };
        seams.CityManager.discover = [] { return 7; };
        seams.CityManager.level = [] { return 3; };
        seams.LevelProgress.exists = [this] { return levelProgressExists; };
        seams.CurrencyManager.exists = [this] { return currencyExists; };
        seams.CurrencyManager.coins = [] { return kCoins; };
    }
    void TearDown() override {
        AnalyticsSeams::Instance() = AnalyticsSeams{};
        platform::SetAndroidSide(std::move(previousSide_));
        engine::SetPrefStore(std::move(previousStore_));
    }

    platform::FakeAndroidSide* android = nullptr;
    bool cityExists = true;
    bool levelProgressExists = true;
    bool currencyExists = true;

  private:
    std::unique_ptr<engine::PrefStore> previousStore_;
    std::unique_ptr<platform::AndroidSide> previousSide_;
};

}  // namespace wumble
