#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/board/city_manager.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/records.hpp"
#include "game/services/services.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/memory_prefs.hpp"

// The game's shared test world: every service back to its null object, a clean in-memory store,
// the engine's clocks under the test's control, and a city manager of the test's own that the
// board works on. Fixtures of every folder build on it instead of keeping their own copies.
namespace wumble::test {

// A city manager of the test's own, starting from the test's clean store.
class TestCityManager : public CityManager {
  public:
    TestCityManager() = default;
};

// Every service answers its null object while this lives, and again once it ends: a test's
// installations never reach the next test.
class ServicesReset {
  public:
    ServicesReset() { ResetAllServices(); }
    ~ServicesReset() { ResetAllServices(); }
    ServicesReset(const ServicesReset&) = delete;
    ServicesReset& operator=(const ServicesReset&) = delete;
};

// What the folders raised for the analytics front and the sound manager on the event bus while
// the log lived, in order.
class RecordLog {
  public:
    struct Record {
        AnalyticsRecordArgs::Kind kind = AnalyticsRecordArgs::Kind::Record;
        std::string name;
        AnalyticsParams params;
        AttributionToken token = AttributionToken::launch;
    };

    RecordLog();
    RecordLog(const RecordLog&) = delete;
    RecordLog& operator=(const RecordLog&) = delete;

    // The names of the analytics events (UsageAnalytics.RecordEvent), in order.
    [[nodiscard]] std::vector<std::string> EventNames() const;
    // The events (with parameters) among the records.
    [[nodiscard]] std::vector<Record> Events() const;

    std::vector<Record> records;
    std::vector<std::string> sounds;

  private:
    void OnRecord(void* sender, const AnalyticsRecordArgs* record);
    void OnSound(void* sender, const PlaySoundArgs* sound);

    EventConnection records_;
    EventConnection sounds_;
};

// What a world holds besides the services and the store.
struct WorldOptions {
    // A manual wall clock at `startUtcMs` (off: the runtime's virtual clock or the system's).
    bool manualClock = true;
    std::int64_t startUtcMs = kTestStartUtcMs;
    // Frame time stepped by Frame (with the manual wall clock moving along).
    bool frameClock = false;
    // A TestCityManager used as the board's city (UseBoardCity).
    bool city = true;
};

// The world of one test; members start in declaration order and end in reverse.
class GameWorld {
  public:
    explicit GameWorld(WorldOptions options = {});
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    [[nodiscard]] engine::PrefStore& store() { return prefs_.store(); }
    // Only with WorldOptions::manualClock.
    [[nodiscard]] ManualClock& wallClock() { return *wallClock_; }
    [[nodiscard]] engine::ManualClockSource& clock() { return wallClock_->source(); }
    // Only with WorldOptions::frameClock: begins one frame of `dt` seconds.
    void StepFrame(float dt) { frames_->Step(dt); }
    // Only with WorldOptions::city.
    [[nodiscard]] TestCityManager& city() { return *city_; }
    [[nodiscard]] bool hasCity() const { return city_ != nullptr; }

  private:
    ServicesReset services_;
    MemoryPrefs prefs_;
    std::optional<ManualClock> wallClock_;
    std::optional<FrameClock> frames_;
    std::unique_ptr<TestCityManager> city_;
};

// A test whose services are reset before and after it.
class ServicesTest : public ::testing::Test {
  private:
    ServicesReset reset_;
};

}  // namespace wumble::test
