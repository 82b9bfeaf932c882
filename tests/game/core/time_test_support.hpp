#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "engine/core/clock.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/memory_prefs.hpp"

namespace wumble::testing {

// A fresh in-memory preference store and a wall clock that moves only when told, put back to
// the process defaults afterwards.
class ClockAndPrefsFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartMs = test::kTestStartUtcMs;

    void SetUp() override {
        prefs_.emplace();
        clock_.emplace(kStartMs);
        frames_.emplace();
    }
    void TearDown() override {
        frames_.reset();
        clock_.reset();
        prefs_.reset();
    }

    engine::PrefStore& store() { return prefs_->store(); }
    engine::ManualClockSource& clock() { return clock_->source(); }

    // UTC milliseconds of a civil date-time read as UTC.
    static std::int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return test::UtcMs(y, mo, d, h, mi, s);
    }

  private:
    std::optional<test::MemoryPrefs> prefs_;
    std::optional<test::ManualClock> clock_;
    std::optional<test::FrameClock> frames_;  // frame time from a fresh start
};

}  // namespace wumble::testing
