/*
 * Turns clock readings into timestamps, date comparisons and duration texts. Date questions reduce
 * both sides to a day number and compare those, so the time of day plays no part. Intervals to a
 * local time build that date-time, let the clock convert it to an instant and subtract the current
 * timestamp. The duration formatters clamp their input at zero, then split it by division and
 * remainder.
 */
#include "game/core/time_utils.hpp"

#include <charconv>
#include <string_view>

#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Differences count calendar dates, not spans of 24 hours: 23:59 and 00:01 the next morning are
// one day apart.
std::int64_t DayNumber(const engine::LocalDateTime& t) {
    return engine::DaysFromCivil(t.year, t.month, t.day);
}

// Local time `dayOffset` days after today's date at hour:minute:second, as an instant.
std::int64_t LocalInstantOnDay(int dayOffset, int hour, int minute, int second) {
    const engine::Clock& clock = engine::Clock::Instance();
    const engine::LocalDateTime today = clock.NowLocal();
    // Adding to the day number instead of the day field carries over month and year ends: January
    // 31 plus 1 gives February 1. The result is midnight, and the time fields are then
    // overwritten.
    engine::LocalDateTime day =
        engine::CivilFromSeconds((DayNumber(today) + dayOffset) * (kMsPerDay / 1000));
    day.hour = hour;
    day.minute = minute;
    day.second = second;
    return clock.FromLocal(day);
}

std::int64_t NonNegative(std::int64_t seconds) {
    return seconds < 0 ? 0 : seconds;
}

}  // namespace

std::int64_t TimeUtils::GetTimeStamp() {
    return engine::Clock::Instance().NowUtcMilliseconds();
}

std::int64_t TimeUtils::GetTimeStampInSeconds() {
    const std::int64_t ms = GetTimeStamp();
    // Round half up on the millisecond count, floor-based so that negative instants round too.
    const std::int64_t shifted = ms + 500;
    // Integer division truncates toward zero, so negative values need their own floor: -1501 ms
    // shifts to -1001 and gives -2, where plain division would give -1. 1500 ms shifts to 2000 and
    // gives 2.
    return shifted >= 0 ? shifted / 1000 : -((-shifted + 999) / 1000);
}

engine::LocalDateTime TimeUtils::GetDateTimeWithTS(std::int64_t ms) {
    return engine::Clock::Instance().ToLocal(ms);
}

engine::LocalDateTime TimeUtils::GetDateTime(std::int64_t seconds) {
    return engine::CivilFromSeconds(seconds);
}

bool TimeUtils::IsToday(const engine::LocalDateTime& t) {
    return DayNumber(t) == DayNumber(engine::Clock::Instance().NowLocal());
}

bool TimeUtils::IsYestodayOrLast(const engine::LocalDateTime& t) {
    return DayNumber(t) < DayNumber(engine::Clock::Instance().NowLocal());
}

std::int64_t TimeUtils::GetTimeInterval(int year, int month, int day, int hour, int minute,
                                        int second) {
    // The cast makes the sum and the multiplication by 1000 64-bit. 1970-01-02 01:00:00 gives
    // 86,400,000 + 3,600,000 = 90,000,000.
    return engine::DaysFromCivil(year, month, day) * kMsPerDay +
           (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * 1000;
}

std::int64_t TimeUtils::GetTimeIntervalOfToday(int hour, int minute, int second) {
    return LocalInstantOnDay(0, hour, minute, second) - GetTimeStamp();
}

std::int64_t TimeUtils::GetTimeIntervalOfTomorrow(int hour, int minute, int second) {
    return LocalInstantOnDay(1, hour, minute, second) - GetTimeStamp();
}

std::int64_t TimeUtils::DaysBetween(const engine::LocalDateTime& a,
                                    const engine::LocalDateTime& b) {
    return DayNumber(b) - DayNumber(a);
}

std::int32_t TimeUtils::GetDayIntervalFromActiveTime() {
    const std::string text = engine::Prefs().GetString(prefkeys::FirstActiveTime);
    if (text.empty()) {
        return 0;
    }
    std::int64_t ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // Parsing stops at the first non-digit without an error, so the end check is what rejects
    // "12ab". A number too large for 64 bits is caught by the error code.
    if (error != std::errc{} || end != text.data() + text.size()) {
        engine::log::Warn("FirstActiveTime is not a millisecond timestamp: " + text);
        return 0;
    }
    const std::int64_t days =
        DaysBetween(GetDateTimeWithTS(ms), engine::Clock::Instance().NowLocal());
    // The stored date lies after today if the clock was set back, and the distance still counts as
    // positive. The clamp below keeps the narrowing cast in range.
    const std::int64_t magnitude = days < 0 ? -days : days;
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

std::string MTimeUtil::FormatTwoWithUnit(std::int64_t seconds) {
    const std::int64_t s = NonNegative(seconds);
    namespace f = engine::format;
    if (s >= 3600) {
        // The smaller remainder is dropped, not rounded: 3725 gives "1h 2m", and 125 gives "2m 5s"
        // below.
        return f::Composite("{0}h {1}m", {s / 3600, s % 3600 / 60});
    }
    return f::Composite("{0}m {1}s", {s / 60, s % 60});
}

std::string MTimeUtil::FormatTwoWithoutUnit(std::int64_t seconds) {
    const std::int64_t s = NonNegative(seconds);
    namespace f = engine::format;
    if (s < 3600) {
        // The leading number is not padded: 125 gives "2:05" and 3725 gives "1:02:05".
        return f::Composite("{0}:{1:00}", {s / 60, s % 60});
    }
    return f::Composite("{0}:{1:00}:{2:00}", {s / 3600, s % 3600 / 60, s % 60});
}

std::string MTimeUtil::FormatTwoTime(std::int64_t seconds) {
    const std::int64_t s = NonNegative(seconds);
    // Minutes run on past an hour: 3725 gives "62:05".
    return engine::format::Composite("{0:00}:{1:00}", {s / 60, s % 60});
}

std::string MTimeUtil::FormatTime(std::int64_t seconds) {
    const std::int64_t s = NonNegative(seconds);
    return engine::format::Composite("{0:00}:{1:00}:{2:00}", {s / 3600, s % 3600 / 60, s % 60});
}

std::string MTimeUtil::FormatDayTime(std::int64_t seconds) {
    const std::int64_t s = NonNegative(seconds);
    // 90061 is one day, hour, minute and second: "01:01:01:01".
    return engine::format::Composite("{0:00}:{1:00}:{2:00}:{3:00}",
                                     {s / 86400, s % 86400 / 3600, s % 3600 / 60, s % 60});
}

}  // namespace wumble
