/*
 * Puts the engine's wall clock and frame time in a test's hands, as scoped objects that install or
 * reset the process-wide instances and undo that when they end. A FrameClock may drive a
 * ManualClock through a plain pointer, so the ManualClock has to outlive the stepping.
 */
#include "tests/support/manual_time.hpp"

#include <memory>

#include "engine/core/time.hpp"

namespace wumble::test {

std::int64_t UtcMs(int year, int month, int day, int hour, int minute, int second) {
    return (engine::DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) *
           1000;
}

ManualClock::ManualClock(std::int64_t startUtcMs, std::int32_t utcOffsetSeconds) {
    auto source = std::make_unique<engine::ManualClockSource>(startUtcMs, utcOffsetSeconds);
    // Taken before the move, which leaves `source` empty.
    source_ = source.get();
    engine::Clock::Instance().SetSource(std::move(source));
}

ManualClock::~ManualClock() {
    engine::Clock::Instance().SetSource(std::make_unique<engine::SystemClockSource>());
}

FrameClock::FrameClock(ManualClock* wallClock) : wallClock_(wallClock) {
    engine::Time::Instance().Reset();
}

FrameClock::~FrameClock() {
    engine::Time::Instance().Reset();
}

void FrameClock::Step(float dt) {
    if (wallClock_ != nullptr) {
        // The cast drops the fraction: a frame of 1/60 s moves the wall clock 16 ms, so 60 of them
        // add 960 ms while real time gains a full second.
        wallClock_->Advance(static_cast<std::int64_t>(dt * 1000.0f));
    }
    realtime_ += static_cast<double>(dt);
    engine::Time::Instance().BeginFrame(dt, realtime_);
}

}  // namespace wumble::test
