#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"

namespace wumble::testing {

// A fresh in-memory preference store and a wall clock that moves only when told, put back to
// the process defaults afterwards.
class ClockAndPrefsFixture : public ::testing::Test {
  protected:
    // 2026-03-01 10:00:00 UTC.
    static constexpr std::int64_t kStartMs = 1772359200000;

    void SetUp() override {
        auto store = std::make_unique<engine::MemoryPrefStore>();
        store_ = store.get();
        previousStore_ = engine::SetPrefStore(std::move(store));
        auto clock = std::make_unique<engine::ManualClockSource>(kStartMs);
        clock_ = clock.get();
        engine::Clock::Instance().SetSource(std::move(clock));
        engine::Time::Instance().Reset();
    }
    void TearDown() override {
        engine::Time::Instance().Reset();
        engine::Clock::Instance().SetSource(std::make_unique<engine::SystemClockSource>());
        engine::SetPrefStore(std::move(previousStore_));
    }

    engine::PrefStore& store() { return *store_; }
    engine::ManualClockSource& clock() { return *clock_; }

    // UTC milliseconds of a civil date-time read as UTC.
    static std::int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return (engine::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000;
    }

  private:
    engine::PrefStore* store_ = nullptr;
    engine::ManualClockSource* clock_ = nullptr;
    std::unique_ptr<engine::PrefStore> previousStore_;
};

}  // namespace wumble::testing
