#pragma once

namespace wumble {

// The frame times of one periodic timer that the game restarts from 0 each period (a piece's
// production, the periodic save). A plain single-precision sum falls short of the time that
// passed (150 frames of 1/60 s add up to 2.4999983 s) and its period would end a frame late, so
// each addition carries the rounding it lost into the next one, and a period counts as reached
// within 1 µs of its end: n frames of dt reach n × dt.
class PeriodTimer {
  public:
    static constexpr float kTolerance = 1e-6f;

    // Adds one frame's time to `timer`, the timer's value, kept by its owner.
    void Add(float& timer, float dt) {
        const float step = dt - carry_;
        const float sum = timer + step;
        carry_ = (sum - timer) - step;
        timer = sum;
    }
    // Sets `timer` to 0 for the next period.
    void Restart(float& timer) {
        timer = 0.0f;
        carry_ = 0.0f;
    }
    [[nodiscard]] static bool Reached(float timer, float period) {
        return timer + kTolerance >= period;
    }

  private:
    float carry_ = 0.0f;  // what the last addition rounded away, with its sign reversed
};

}  // namespace wumble
