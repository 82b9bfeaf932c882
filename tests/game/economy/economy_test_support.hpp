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
#include "game/board/city_manager.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/services/account_sync.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/scene_phases.hpp"

namespace wumble::testing {

using EconomyAnalyticsParams = AnalyticsParams;

// What the ledgers sent out: analytics events, account syncs and the other features' calls.
struct SentLog {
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
    std::vector<std::string> calls;  // the other features' calls, in call order
};

// Notes what the ledgers send to the account sync and the fortune creature, and the analytics
// events they raise.
class LedgerLog final : public AccountSync, public FortuneCreature::Null {
  public:
    explicit LedgerLog(SentLog& log)
        : log_(log),
          records_(EventManager::Instance().Connect(
              RecordEvents::AnalyticsRecord, EventHandler::Bind<&LedgerLog::OnRecord>(*this))) {}

    void SyncUserData(float cash, float cap) override { log_.syncs.push_back({cash, cap}); }
    void showExperienceFortuneDog(std::int32_t level, bool first) override {
        log_.calls.push_back("showExperienceFortuneDog " + std::to_string(level) +
                             (first ? " first" : " other"));
    }
    void generalFortuneDog() override { log_.calls.push_back("generalFortuneDog"); }

  private:
    void OnRecord(void* /*sender*/, const AnalyticsRecordArgs* record) {
        if (record != nullptr && record->kind == AnalyticsRecordArgs::Kind::Event) {
            log_.analytics.push_back({std::string(record->name), record->params != nullptr
                                                                     ? *record->params
                                                                     : EconomyAnalyticsParams{}});
        }
    }

    SentLog& log_;
    EventConnection records_;
};

// The shared test world (a fresh store, a wall clock moved by hand, every service at its null
// object, the test's own city manager on the game's tables), a scene, a fixed random seed, and
// doubles that note what the ledgers send out.
class EconomyFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartMs = test::kTestStartUtcMs;

    void SetUp() override {
        test::WorldOptions options;
        options.frameClock = true;
        world_.emplace(options);
        engine::Random::Instance().Seed(20260301);
        ledgerLog_.emplace(log);
        syncInstalled_.Reset(*ledgerLog_);
        fortuneInstalled_.Reset(*ledgerLog_);
        // A campaign player with a token, unless a test says otherwise.
        store().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
        store().SetString("DeviceInfo", "token-of-the-player");
        city = &world_->city();
        scene = std::make_unique<engine::Scene>();
    }

    void TearDown() override {
        scene.reset();
        city = nullptr;
        fortuneInstalled_.End();
        syncInstalled_.End();
        ledgerLog_.reset();
        world_.reset();
    }

    // One frame of `dt` seconds through the scene's phases; the wall clock moves with it.
    void Frame(float dt = 1.0f / 60.0f) {
        world_->StepFrame(dt);
        test::RunScenePhases(*scene);
    }
    void Run(double seconds) {
        const double end = engine::Time::Instance().time() + seconds - 1e-6;
        while (engine::Time::Instance().time() < end) {
            Frame();
        }
    }

    engine::PrefStore& store() { return world_->store(); }
    engine::ManualClockSource& clock() { return world_->clock(); }

    // UTC milliseconds of a civil date-time read as UTC.
    static std::int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return test::UtcMs(y, mo, d, h, mi, s);
    }

    test::TestCityManager* city = nullptr;
    std::unique_ptr<engine::Scene> scene;
    SentLog log;

  private:
    std::optional<test::GameWorld> world_;
    std::optional<LedgerLog> ledgerLog_;
    ServiceHandle<AccountSync> syncInstalled_;
    ServiceHandle<FortuneCreature> fortuneInstalled_;
};

}  // namespace wumble::testing
