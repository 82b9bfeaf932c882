/*
 * Checks the duration formatters and the clock-based time helpers against fixed expected values.
 * Duration texts depend on their argument alone, so they run as a plain TEST. The other tests use
 * the shared fixture, which gives each test a new manual clock and an empty preference store: a
 * test sets the UTC offset and the instant, then calls the static helpers, which read that clock
 * and store. Expected results are therefore exact and do not depend on the machine's time or zone.
 */
#include "game/core/time_utils.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.hpp"
#include "tests/game/core/time_test_support.hpp"

namespace wumble::testing {
namespace {

using Fixture = ClockAndPrefsFixture;

// The five formats differ in where they carry over. The unit text switches from minutes and
// seconds to hours and minutes at 3600 and then drops the seconds, so 3661 gives "1h 1m". The
// two-part time never carries minutes into hours: 90061 s is 1501 min 1 s, hence "1501:01". The
// three-part time lets hours pass 24 ("25:01:01"), and only the day format splits off days
// ("01:01:01:01").
TEST(MTimeUtilTest, DurationTexts) {
    struct Case {
        std::int64_t seconds;
        const char* twoWithUnit;
        const char* twoWithoutUnit;
        const char* twoTime;
        const char* time;
        const char* dayTime;
    };
    // The rows sit on both sides of the points where a text changes shape: 599/600 for a second
    // minute digit, 3599/3600 for the first hour, 35999/36000 for a second hour digit and
    // 863999/864000 for a second day digit.
    const Case cases[] = {
        {0, "0m 0s", "0:00", "00:00", "00:00:00", "00:00:00:00"},
        {59, "0m 59s", "0:59", "00:59", "00:00:59", "00:00:00:59"},
        {65, "1m 5s", "1:05", "01:05", "00:01:05", "00:00:01:05"},
        {599, "9m 59s", "9:59", "09:59", "00:09:59", "00:00:09:59"},
        {600, "10m 0s", "10:00", "10:00", "00:10:00", "00:00:10:00"},
        {3599, "59m 59s", "59:59", "59:59", "00:59:59", "00:00:59:59"},
        {3600, "1h 0m", "1:00:00", "60:00", "01:00:00", "00:01:00:00"},
        {3661, "1h 1m", "1:01:01", "61:01", "01:01:01", "00:01:01:01"},
        {35999, "9h 59m", "9:59:59", "599:59", "09:59:59", "00:09:59:59"},
        {36000, "10h 0m", "10:00:00", "600:00", "10:00:00", "00:10:00:00"},
        {86399, "23h 59m", "23:59:59", "1439:59", "23:59:59", "00:23:59:59"},
        {90061, "25h 1m", "25:01:01", "1501:01", "25:01:01", "01:01:01:01"},
        {863999, "239h 59m", "239:59:59", "14399:59", "239:59:59", "09:23:59:59"},
        {864000, "240h 0m", "240:00:00", "14400:00", "240:00:00", "10:00:00:00"},
        // A duration that has run out shows as none left.
        {-1, "0m 0s", "0:00", "00:00", "00:00:00", "00:00:00:00"},
        {-7265, "0m 0s", "0:00", "00:00", "00:00:00", "00:00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MTimeUtil::FormatTwoWithUnit(c.seconds), c.twoWithUnit);
        EXPECT_EQ(MTimeUtil::FormatTwoWithoutUnit(c.seconds), c.twoWithoutUnit);
        EXPECT_EQ(MTimeUtil::FormatTwoTime(c.seconds), c.twoTime);
        EXPECT_EQ(MTimeUtil::FormatTime(c.seconds), c.time);
        EXPECT_EQ(MTimeUtil::FormatDayTime(c.seconds), c.dayTime);
    }
}

TEST_F(Fixture, TimeStampsRoundToTheNearestSecond) {
    struct Case {
        std::int64_t ms;
        std::int64_t seconds;
    };
    // Halves round up: 499 ms past the second stays at ...200, 500 ms gives ...201, and 1999 ms
    // gives ...202 where cutting off the fraction would give ...201.
    const Case cases[] = {{kStartMs, 1772359200},
                          {kStartMs + 499, 1772359200},
                          {kStartMs + 500, 1772359201},
                          {kStartMs + 1999, 1772359202}};
    for (const Case& c : cases) {
        clock().Set(c.ms);
        EXPECT_EQ(TimeUtils::GetTimeStamp(), c.ms);
        EXPECT_EQ(TimeUtils::GetTimeStampInSeconds(), c.seconds) << c.ms;
    }
}

TEST_F(Fixture, DateTimeFromTimestampIsLocalButFromSecondsIsNot) {
    // The offset is deliberately not zero; at UTC the local and the unshifted conversion would
    // give the same hour and the test could not tell them apart.
    clock().SetUtcOffset(8 * 3600);
    // One hour after the epoch is 01:00 UTC, so 09:00 on the same day at UTC+8. The argument is in
    // milliseconds here but in seconds for GetDateTime below.
    const engine::LocalDateTime fromTs = TimeUtils::GetDateTimeWithTS(3'600'000);
    EXPECT_EQ(fromTs.hour, 9);
    EXPECT_EQ(fromTs.day, 1);
    const engine::LocalDateTime fromSeconds = TimeUtils::GetDateTime(3600);
    EXPECT_EQ(fromSeconds.hour, 1);
    // Civil time to milliseconds ignores the offset too: one day and one second is 86,401 s, with
    // no eight hours taken off.
    EXPECT_EQ(TimeUtils::GetTimeInterval(1970, 1, 2, 0, 0, 1), 86'401'000);
    EXPECT_EQ(TimeUtils::GetTimeInterval(2026, 3, 1, 10, 0, 0), kStartMs);
}

// Today's date is the local one: at UTC+8 the date turns at 16:00 UTC.
TEST_F(Fixture, TodayTurnsAtLocalMidnight) {
    clock().SetUtcOffset(8 * 3600);
    clock().Set(Utc(2026, 3, 1, 15, 59, 59));  // 23:59:59 local
    // Midnight UTC on the 1st is 08:00 on the 1st at UTC+8, so the value carries the same local
    // date as the clock.
    const engine::LocalDateTime seen = TimeUtils::GetDateTimeWithTS(Utc(2026, 3, 1, 0, 0, 0));
    EXPECT_TRUE(TimeUtils::IsToday(seen));
    EXPECT_FALSE(TimeUtils::IsYestodayOrLast(seen));
    clock().Advance(1000);  // 00:00:00 local, next day
    EXPECT_FALSE(TimeUtils::IsToday(seen));
    EXPECT_TRUE(TimeUtils::IsYestodayOrLast(seen));
    // A later date is neither today nor before it.
    const engine::LocalDateTime later = TimeUtils::GetDateTimeWithTS(Utc(2026, 3, 5));
    EXPECT_FALSE(TimeUtils::IsToday(later));
    EXPECT_FALSE(TimeUtils::IsYestodayOrLast(later));
}

TEST_F(Fixture, IntervalsToAClockTimeTodayAndTomorrow) {
    clock().SetUtcOffset(-5 * 3600);
    clock().Set(Utc(2026, 3, 1, 15, 0, 0));  // 10:00:00 local
    // The result is the target minus now, in milliseconds. From 10:00 local, 12:00 is 2 h ahead,
    // and 9:30 has already passed by 30 min, so it comes out negative instead of moving on to the
    // next day.
    EXPECT_EQ(TimeUtils::GetTimeIntervalOfToday(12, 0, 0), 7'200'000);
    EXPECT_EQ(TimeUtils::GetTimeIntervalOfToday(9, 30, 0), -1'800'000);
    // From 10:00 to 9:30 the next day is 23.5 h, or 84,600 s; to the next midnight it is 14 h, or
    // 50,400 s.
    EXPECT_EQ(TimeUtils::GetTimeIntervalOfTomorrow(9, 30, 0), 84'600'000);
    EXPECT_EQ(TimeUtils::GetTimeIntervalOfTomorrow(0, 0, 0), 50'400'000);
}

// Days are counted between local calendar dates, not in spans of 24 hours. From the 7th at
// 23:59:59 to the 10th at 10:00 is less than two and a half days, yet it counts as 3. The sign is
// dropped, so a stored time on the 12th gives 2.
TEST_F(Fixture, DaysSinceFirstActiveTime) {
    struct Case {
        const char* name;
        bool present;
        std::string stored;
        std::int32_t offset;
        std::int32_t days;
    };
    const std::int64_t now = Utc(2026, 3, 10, 10, 0, 0);
    const Case cases[] = {
        {"missing", false, "", 0, 0},
        {"empty", true, "", 0, 0},
        {"same day", true, std::to_string(Utc(2026, 3, 10, 0, 0, 1)), 0, 0},
        {"three days earlier, late evening", true, std::to_string(Utc(2026, 3, 7, 23, 59, 59)), 0,
         3},
        // 16:30 UTC on the 9th is already the 10th at UTC+8, but still the 9th at UTC.
        {"crosses midnight only locally", true, std::to_string(Utc(2026, 3, 9, 16, 30)), 8 * 3600,
         0},
        {"the same instant at UTC", true, std::to_string(Utc(2026, 3, 9, 16, 30)), 0, 1},
        {"in the future counts as a distance", true, std::to_string(Utc(2026, 3, 12, 9)), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once for the whole loop, so the store is emptied here to keep a
        // value from the previous row out of a case that expects none.
        store().DeleteAll();
        if (c.present) {
            store().SetString("FirstActiveTime", c.stored);
        }
        clock().SetUtcOffset(c.offset);
        clock().Set(now);
        EXPECT_EQ(TimeUtils::GetDayIntervalFromActiveTime(), c.days);
    }
}

TEST_F(Fixture, UnreadableFirstActiveTimeIsLoggedAndCountsAsNone) {
    // The texts fail in different ways: no digits at all, digits followed by letters, a number
    // that is not written as an integer, and one too large for 64 bits. A partial parse of "12ab"
    // as 12 would not pass, because the warning is required as well.
    for (const char* text : {"yesterday", "12ab", "1.5e12", "99999999999999999999999"}) {
        store().SetString("FirstActiveTime", text);
        // A new capture for each text ensures that the warning found below was logged for this
        // text and not for an earlier one.
        engine::log::Capture capture;
        EXPECT_EQ(TimeUtils::GetDayIntervalFromActiveTime(), 0) << text;
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "FirstActiveTime")) << text;
    }
}

}  // namespace
}  // namespace wumble::testing
