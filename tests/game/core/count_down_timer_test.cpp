/*
 * Drives countdown timers whose end is kept in the preference store under their label, as local
 * time in whole seconds. A manager caches one timer per label; asking for a label with no stored
 * end writes the default, and a stored end wins over the default. A second manager on the same
 * store plays the part of a restart. The tests move the clock by hand, so the seconds left can be
 * checked exactly against the stored end.
 */
#include "game/core/count_down_timer.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/log/log.hpp"
#include "tests/game/core/time_test_support.hpp"

namespace wumble::testing {
namespace {

// A cache of its own, as the process singleton would be after a restart.
class TestCountDownTimerManager : public CountDownTimerManager {
  public:
    TestCountDownTimerManager() = default;
};

class CountDownTimerTest : public ClockAndPrefsFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first, because the offset and start time below are applied to the
        // clock it provides.
        ClockAndPrefsFixture::SetUp();
        // An odd offset and a start inside a second, so whole-second storage shows.
        clock().SetUtcOffset(5 * 3600 + 1800);
        clock().Set(kStartMs + 400);
    }
};

TEST_F(CountDownTimerTest, FirstReadStoresTheDefaultAndSurvivesARestart) {
    auto manager = std::make_unique<TestCountDownTimerManager>();
    CountDownTimer& timer = manager->GetCountDownTimer(RegisterTimer::FreeMergeCooldown, 180);
    EXPECT_EQ(timer.label(), "FreeMergeCooldown");
    // Local time at UTC+5:30 of 10:00:00.4 UTC plus 180 s, to the second.
    EXPECT_EQ(store().GetString("FreeMergeCooldown"), "2026-03-01 15:33:00");
    EXPECT_FALSE(timer.isFinish());

    clock().Advance(100'000);
    // The first manager is destroyed here with its cache, so its timer reference is not used after
    // this line.
    manager = std::make_unique<TestCountDownTimerManager>();  // restart
    CountDownTimer& again = manager->GetCountDownTimer(RegisterTimer::FreeMergeCooldown, 999);
    EXPECT_EQ(store().GetString("FreeMergeCooldown"), "2026-03-01 15:33:00");
    // The end was 10:03:00.4 UTC and was stored as 10:03:00. After 100 s the clock reads
    // 10:01:40.4, which leaves 79.6 s. The new default of 999 has no effect because the key
    // exists.
    EXPECT_NEAR(again.seconds(), 79.6, 1e-9);
    EXPECT_FALSE(again.isFinish());
    // Stops one millisecond short of the end. The next step lands exactly on it, and zero seconds
    // left already counts as finished; past the end the value goes negative.
    clock().Advance(79'599);
    EXPECT_FALSE(again.isFinish());
    clock().Advance(1);
    EXPECT_TRUE(again.isFinish());
    clock().Advance(5'000);
    EXPECT_NEAR(again.seconds(), -5.0, 1e-9);
}

TEST_F(CountDownTimerTest, TheManagerHandsOutOneObjectPerLabel) {
    TestCountDownTimerManager manager;
    CountDownTimer& a = manager.GetCountDownTimer("FreeMergeCooldown", 60);
    // The enum value and the text name the same label, so this finds the cached timer and its
    // default of 600 makes no second object.
    CountDownTimer& b = manager.GetCountDownTimer(RegisterTimer::FreeMergeCooldown, 600);
    CountDownTimer& other = manager.GetCountDownTimer(RegisterTimer::GuardSushiCooldown, 600);
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &other);
    EXPECT_EQ(other.label(), "GuardSushiCooldown");
    EXPECT_EQ(manager.timerDic().size(), 2u);
}

TEST_F(CountDownTimerTest, FormatShowsMinutesOfTheHourAndSeconds) {
    struct Case {
        double left;
        const char* text;
    };
    // Minutes are taken within the hour, so 65 minutes show as 05:00 and a full hour as 00:00.
    // Fractions are dropped, 9.5 giving 00:09, and a negative rest shows as zero.
    const Case cases[] = {
        {65 * 60, "05:00"}, {59 * 60 + 59, "59:59"}, {61, "01:01"},   {9.5, "00:09"},
        {0, "00:00"},       {-30, "00:00"},          {3600, "00:00"},
    };
    TestCountDownTimerManager manager;
    CountDownTimer& timer = manager.GetCountDownTimer("GuardSushiCooldown", 0);
    for (const Case& c : cases) {
        // Counts from wherever the previous case left the clock; the clock is then placed by the
        // stored end, so cases do not affect each other.
        timer.reset(c.left);
        // Whole seconds are stored; step to the stored second so the case is exact.
        clock().Set(timer.endTime() - static_cast<std::int64_t>(c.left * 1000));
        EXPECT_EQ(timer.formatStr(), c.text) << c.left;
    }
}

TEST_F(CountDownTimerTest, ResetAndFinishStoreTheNewEnd) {
    TestCountDownTimerManager manager;
    CountDownTimer& timer = manager.GetCountDownTimer("FreeMergeCooldown", 30);
    timer.reset(3600);
    EXPECT_EQ(store().GetString("FreeMergeCooldown"), "2026-03-01 16:30:00");
    EXPECT_FALSE(timer.isFinish());
    // Stores the current second as the end. The clock stands 0.4 s past it, so the timer is
    // finished at once.
    timer.finish();
    EXPECT_EQ(store().GetString("FreeMergeCooldown"), "2026-03-01 15:30:00");
    EXPECT_TRUE(timer.isFinish());
}

TEST_F(CountDownTimerTest, NewTimerStoresWithoutMakingAnObjectButACachedOneFollows) {
    TestCountDownTimerManager manager;
    // Writes the end to the store and leaves the cache empty; the object appears when the timer is
    // first asked for.
    manager.NewTimer(RegisterTimer::GuardSushiCooldown, 120);
    EXPECT_TRUE(manager.timerDic().empty());
    EXPECT_EQ(store().GetString("GuardSushiCooldown"), "2026-03-01 15:32:00");

    CountDownTimer& timer = manager.GetCountDownTimer(RegisterTimer::GuardSushiCooldown, 5);
    EXPECT_NEAR(timer.seconds(), 119.6, 1e-9);  // the stored end, not the default
    // The cached timer is not asked for again, yet its reference shows the new end: 600 s less the
    // 0.4 s lost in storage.
    manager.NewTimer(RegisterTimer::GuardSushiCooldown, 600);
    EXPECT_NEAR(timer.seconds(), 599.6, 1e-9);
}

// The result tells whether there was a key to delete: false before the first read, true once, then
// false again. The cached object stays, so references to it remain usable.
TEST_F(CountDownTimerTest, DestroyDeletesTheKeyAndKeepsTheObject) {
    TestCountDownTimerManager manager;
    EXPECT_FALSE(manager.DestroyCountDownTimer("FreeMergeCooldown"));
    CountDownTimer& timer = manager.GetCountDownTimer("FreeMergeCooldown", 60);
    EXPECT_TRUE(manager.DestroyCountDownTimer(RegisterTimer::FreeMergeCooldown));
    EXPECT_FALSE(store().HasKey("FreeMergeCooldown"));
    EXPECT_FALSE(manager.DestroyCountDownTimer("FreeMergeCooldown"));
    EXPECT_EQ(manager.timerDic().size(), 1u);
    // Read again after the key went: the default is stored afresh and the object follows it.
    CountDownTimer& again = manager.GetCountDownTimer("FreeMergeCooldown", 300);
    EXPECT_EQ(&again, &timer);
    EXPECT_NEAR(again.seconds(), 299.6, 1e-9);
}

TEST_F(CountDownTimerTest, UnreadableEndTimeIsLoggedAndCountsAsEnded) {
    // Among the texts are a month of 13 and a date joined to its time by a T instead of a space.
    for (const char* text : {"soon", "2026-13-01 00:00:00", "", "2026-03-01T15:33:00"}) {
        store().SetString("FreeMergeCooldown", text);
        // A new manager for each text, since a timer cached from the previous round could hide the
        // text just stored. The capture is set up before the read so that it sees the warning.
        TestCountDownTimerManager manager;
        engine::log::Capture capture;
        CountDownTimer& timer = manager.GetCountDownTimer("FreeMergeCooldown", 180);
        EXPECT_TRUE(timer.isFinish()) << text;
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "FreeMergeCooldown")) << text;
        // The key reads back from now on.
        EXPECT_EQ(store().GetString("FreeMergeCooldown"), "2026-03-01 15:30:00") << text;
    }
}

}  // namespace
}  // namespace wumble::testing
