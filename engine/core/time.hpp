#pragma once

#include <cstdint>

namespace engine {

// Frame time of the engine, advanced once per frame by the frame loop. Game time (`time`,
// `deltaTime`) is scaled by `timeScale`; unscaled time is not; real time is the time the frame loop
// was handed, which for a virtual clock is the virtual time.
class Time {
  public:
    static Time& Instance();

    [[nodiscard]] float deltaTime() const { return deltaTime_; }
    [[nodiscard]] float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    [[nodiscard]] double time() const { return time_; }
    [[nodiscard]] double unscaledTime() const { return unscaledTime_; }
    [[nodiscard]] double realtimeSinceStartup() const { return realtime_; }
    [[nodiscard]] float timeScale() const { return timeScale_; }
    void timeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    [[nodiscard]] std::int64_t frameCount() const { return frameCount_; }

    // Called by the frame loop at the start of a frame with the unscaled frame duration and the
    // real time now.
    void BeginFrame(float unscaledDelta, double realtimeNow);
    // Back to the state of a new process (tests).
    void Reset();

  private:
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double realtime_ = 0.0;
    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
};

}  // namespace engine
