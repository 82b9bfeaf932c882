/*
 * Counts how many frames a timer needs to reach its period, to show that rounding in repeated
 * float additions costs or gains no frame. Time is added and restarted through a PeriodTimer
 * object, while Reached is static and looks only at the timer value and the period.
 */
#include "game/core/period_timer.hpp"

#include <gtest/gtest.h>

namespace wumble {
namespace {

// Frames of dt until the period is reached, from `start`.
int FramesToReach(float period, float dt, float start) {
    PeriodTimer clock;
    float timer = start;
    int frames = 0;
    while (!PeriodTimer::Reached(timer, period) && frames < 100'000) {
        clock.Add(timer, dt);
        ++frames;
    }
    return frames;
}

TEST(PeriodTimer, AFrameRateThatDividesThePeriodEndsItOnTheExactFrame) {
    struct Case {
        float period;
        float dt;
        float start;
        int frames;
    };
    // Each count is (period - start) / dt: from -1, (2.5 + 1) * 60 = 210. Steps such as 1/60 and
    // 0.02 have no exact binary form, so a plain running sum could end a frame early or late.
    const Case cases[] = {
        {2.5f, 1.0f / 60.0f, 0.0f, 150},  // a piece's production
        {2.5f, 1.0f / 60.0f, -1.0f, 210},  {2.5f, 1.0f / 30.0f, 0.0f, 75},
        {5.0f, 1.0f / 60.0f, 0.0f, 300},  // the periodic save
        {30.0f, 1.0f / 60.0f, 0.0f, 1800}, {2.0f, 1.0f / 120.0f, 0.0f, 240},
        {2.5f, 0.02f, 0.0f, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " s by " << c.dt << " from " << c.start);
        EXPECT_EQ(FramesToReach(c.period, c.dt, c.start), c.frames);
    }
}

TEST(PeriodTimer, EveryPeriodAfterARestartIsAsLongAsTheFirst) {
    PeriodTimer clock;
    float timer = 0.0f;
    for (int period = 0; period < 20; ++period) {
        int frames = 0;
        while (!PeriodTimer::Reached(timer, 2.5f)) {
            clock.Add(timer, 1.0f / 60.0f);
            ++frames;
        }
        EXPECT_EQ(frames, 150) << "period " << period;
        // The restart sets the timer to exactly zero, so no remainder shortens or lengthens the
        // next period.
        clock.Restart(timer);
        EXPECT_EQ(timer, 0.0f);
    }
}

TEST(PeriodTimer, ATimerShortOfTheToleranceHasNotReachedItsPeriod) {
    EXPECT_TRUE(PeriodTimer::Reached(2.5f, 2.5f));
    // Floats near 2.5 lie about 0.00000024 apart. This value is three such steps short and counts
    // as reached; the next is seven short and does not, and the last is a whole frame at 60 per
    // second short.
    EXPECT_TRUE(PeriodTimer::Reached(2.4999993f, 2.5f));
    EXPECT_FALSE(PeriodTimer::Reached(2.4999983f, 2.5f));
    EXPECT_FALSE(PeriodTimer::Reached(2.4833333f, 2.5f));
}

}  // namespace
}  // namespace wumble
