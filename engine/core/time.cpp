/*
 * Adds each frame's duration to the scaled and unscaled totals, treating a negative duration as
 * zero so that neither total runs backwards.
 */
#include "engine/core/time.hpp"

namespace engine {

Time& Time::Instance() {
    static Time time;
    return time;
}

void Time::BeginFrame(float unscaledDelta, double realtimeNow) {
    if (unscaledDelta < 0.0f) {
        unscaledDelta = 0.0f;
    }
    unscaledDeltaTime_ = unscaledDelta;
    deltaTime_ = unscaledDelta * timeScale_;
    unscaledTime_ += unscaledDelta;
    time_ += deltaTime_;
    realtime_ = realtimeNow;
    ++frameCount_;
}

void Time::Reset() {
    *this = Time{};
}

}  // namespace engine
