#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/scene.hpp"
#include "game/board/board_seams.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/city_seams.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/economy/economy_seams.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/memory_prefs.hpp"

namespace wumble::testing {

// A city manager of its own for each test.
class EconomyCityManager : public CityManager {
  public:
    EconomyCityManager() = default;
};

// What the ledgers sent out through their seams.
struct SeamLog {
    struct Event {
        std::string name;
        EconomyAnalyticsParams params;
    };
    std::vector<Event> analytics;
    struct Sync {
        float cash_balance = 0.0f;
        float max_cash = 0.0f;
    };
    std::vector<Sync> syncs;
    std::vector<std::string> calls;  // other seams, in call order
};

// A fresh preference store, a wall clock moved by hand, a city manager on the game's tables,
// a scene, a fixed random seed, and seams that record what they are asked.
class EconomyFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartMs = test::kTestStartUtcMs;

    void SetUp() override {
        prefs_.emplace();
        wallClock_.emplace(kStartMs);
        frames_.emplace(&*wallClock_);
        engine::Random::Instance().Seed(20260301);
        CitySeams::Instance() = CitySeams{};
        BoardSeams::Instance() = BoardSeams{};
        EconomySeams::Instance() = EconomySeams{};
        InstallRecordingSeams();
        // A campaign player with a token, unless a test says otherwise.
        store().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
        store().SetString("DeviceInfo", "token-of-the-player");
        city = std::make_unique<EconomyCityManager>();
        UseBoardCity(city.get());
        scene = std::make_unique<engine::Scene>();
    }

    void TearDown() override {
        scene.reset();
        UseBoardCity(nullptr);
        city.reset();
        EconomySeams::Instance() = EconomySeams{};
        BoardSeams::Instance() = BoardSeams{};
        CitySeams::Instance() = CitySeams{};
        frames_.reset();
        wallClock_.reset();
        prefs_.reset();
    }

    void InstallRecordingSeams() {
        EconomySeams& seams = EconomySeams::Instance();
        seams.UsageAnalytics.RecordEvent = [this](std::string_view name,
                                                  const EconomyAnalyticsParams& params) {
            log.analytics.push_back({std::string(name), params});
        };
        seams.NetManager.SyncUserData = [this](float cash, float cap) {
            log.syncs.push_back({cash, cap});
        };
        seams.FortuneDogHelper.showExperienceFortuneDog = [this](std::int32_t level, bool first) {
            log.calls.push_back("showExperienceFortuneDog " + std::to_string(level) +
                                (first ? " first" : " other"));
        };
        seams.FortuneDogHelper.generalFortuneDog = [this] {
            log.calls.push_back("generalFortuneDog");
        };
    }

    // One frame of `dt` seconds through the scene's phases; the wall clock moves with it.
    void Frame(float dt = 1.0f / 60.0f) {
        frames_->Step(dt);
        scene->RunStarts();
        scene->RunUpdates();
        scene->RunRoutines();
        scene->RunEndOfFrameRoutines();
        scene->FlushDestroyed();
    }
    void Run(double seconds) {
        const double end = engine::Time::Instance().time() + seconds - 1e-6;
        while (engine::Time::Instance().time() < end) {
            Frame();
        }
    }

    engine::PrefStore& store() { return prefs_->store(); }
    engine::ManualClockSource& clock() { return wallClock_->source(); }

    // UTC milliseconds of a civil date-time read as UTC.
    static std::int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return test::UtcMs(y, mo, d, h, mi, s);
    }

    std::unique_ptr<EconomyCityManager> city;
    std::unique_ptr<engine::Scene> scene;
    SeamLog log;

  private:
    std::optional<test::MemoryPrefs> prefs_;
    std::optional<test::ManualClock> wallClock_;
    std::optional<test::FrameClock> frames_;
};

}  // namespace wumble::testing
