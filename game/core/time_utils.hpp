#pragma once

#include <cstdint>
#include <string>

#include "engine/core/clock.hpp"

namespace wumble {

// Timestamps and date comparisons. Every "now" is engine::Clock::Instance(); "local" is that
// clock's time zone.
class TimeUtils {
  public:
    TimeUtils() = delete;

    // Milliseconds since 1970-01-01 00:00 UTC.
    [[nodiscard]] static std::int64_t GetTimeStamp();
    // The same in seconds, rounded to the nearest second.
    [[nodiscard]] static std::int64_t GetTimeStampInSeconds();

    // The local date-time of the instant `ms` milliseconds after 1970-01-01 00:00 UTC.
    [[nodiscard]] static engine::LocalDateTime GetDateTimeWithTS(std::int64_t ms);
    // 1970-01-01 taken as local midnight, plus `seconds` (no time-zone shift is applied).
    [[nodiscard]] static engine::LocalDateTime GetDateTime(std::int64_t seconds);

    // `t` falls on today's local date.
    [[nodiscard]] static bool IsToday(const engine::LocalDateTime& t);
    // The date of `t` is before today's local date.
    [[nodiscard]] static bool IsYestodayOrLast(const engine::LocalDateTime& t);

    // Milliseconds from 1970-01-01 00:00 to that date-time, both read on the same calendar.
    [[nodiscard]] static std::int64_t GetTimeInterval(int year, int month, int day, int hour,
                                                      int minute, int second);
    // Milliseconds from now to that local time today; negative once it has passed.
    [[nodiscard]] static std::int64_t GetTimeIntervalOfToday(int hour, int minute, int second);
    // Milliseconds from now to that local time tomorrow.
    [[nodiscard]] static std::int64_t GetTimeIntervalOfTomorrow(int hour, int minute, int second);

    // Whole days between the local date of "FirstActiveTime" (a millisecond timestamp in
    // decimal) and today's local date, as an absolute value. 0 when the key is missing or
    // empty, and (with a log line) when it is not a whole number.
    [[nodiscard]] static std::int32_t GetDayIntervalFromActiveTime();

    // Whole days between two local dates (b − a).
    [[nodiscard]] static std::int64_t DaysBetween(const engine::LocalDateTime& a,
                                                  const engine::LocalDateTime& b);
};

// Duration texts. Arguments are whole seconds; fewer than 0 count as 0.
class MTimeUtil {
  public:
    MTimeUtil() = delete;

    // "{h}h {m}m" from one hour on, else "{m}m {s}s".
    [[nodiscard]] static std::string FormatTwoWithUnit(std::int64_t seconds);
    // "{m}:{ss}" below one hour, else "{h}:{mm}:{ss}".
    [[nodiscard]] static std::string FormatTwoWithoutUnit(std::int64_t seconds);
    // "{mm}:{ss}" with total minutes (at least two digits).
    [[nodiscard]] static std::string FormatTwoTime(std::int64_t seconds);
    // "{hh}:{mm}:{ss}" with total hours (at least two digits).
    [[nodiscard]] static std::string FormatTime(std::int64_t seconds);
    // "{dd}:{hh}:{mm}:{ss}" with total days (at least two digits).
    [[nodiscard]] static std::string FormatDayTime(std::int64_t seconds);
};

}  // namespace wumble
