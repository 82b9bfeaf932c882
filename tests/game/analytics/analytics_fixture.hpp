#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "game/analytics/analytics_seams.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/support/memory_prefs.hpp"

namespace wumble {

// A fake Android side, an empty preference store and a board whose base data are known:
// discovered level 7, player level 3, and more coins than 32 bits hold.
class AnalyticsTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kCoins = 1234567890123;

    void SetUp() override {
        prefs_.emplace();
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
        prefs_.reset();
    }

    platform::FakeAndroidSide* android = nullptr;
    bool cityExists = true;
    bool levelProgressExists = true;
    bool currencyExists = true;

  private:
    std::optional<test::MemoryPrefs> prefs_;
    std::unique_ptr<platform::AndroidSide> previousSide_;
};

}  // namespace wumble
