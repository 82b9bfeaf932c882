#pragma once

#include <cstdint>

#include "engine/core/clock.hpp"

// The engine's two clocks under a test's control: the wall clock (engine::Clock) moved by hand,
// and frame time (engine::Time) stepped one frame at a time.
namespace wumble::test {

// 2026-03-01 10:00:00 UTC: a start instant for tests that need no particular date.
inline constexpr std::int64_t kTestStartUtcMs = 1772359200000;

// UTC milliseconds of a civil date-time read as UTC.
[[nodiscard]] std::int64_t UtcMs(int year, int month, int day, int hour = 0, int minute = 0,
                                 int second = 0);

// Installs a ManualClockSource at `startUtcMs` with a fixed UTC offset as the process's wall
// clock for its lifetime; the system source is put back when it ends. One at a time.
class ManualClock {
  public:
    explicit ManualClock(std::int64_t startUtcMs = kTestStartUtcMs,
                         std::int32_t utcOffsetSeconds = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // The installed source, owned by engine::Clock while this object lives.
    [[nodiscard]] engine::ManualClockSource& source() { return *source_; }
    void Set(std::int64_t utcMs) { source_->Set(utcMs); }
    void Advance(std::int64_t ms) { source_->Advance(ms); }
    [[nodiscard]] std::int64_t NowMs() const { return source_->UtcMilliseconds(); }

  private:
    engine::ManualClockSource* source_;
};

// Frame time from a fresh start: engine::Time is reset when this begins and when it ends. Each
// Step begins one frame of `dt` unscaled seconds, real time moving by the same amount; with a
// ManualClock attached the wall clock moves by the frame's whole milliseconds too, as it does
// under the virtual frame loop.
class FrameClock {
  public:
    explicit FrameClock(ManualClock* wallClock = nullptr);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    void Step(float dt);
    // Real time of the last frame begun (0 before the first).
    [[nodiscard]] double realtime() const { return realtime_; }

  private:
    ManualClock* wallClock_;
    double realtime_ = 0.0;
};

}  // namespace wumble::test
