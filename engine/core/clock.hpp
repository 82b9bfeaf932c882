#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A broken-down local date-time, as the game shows and stores it.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int dayOfWeek = 4;  // 0 = Sunday; 1970-01-01 was a Thursday
};

// A time zone's UTC offset at each instant: seconds east of UTC, daylight saving included where
// the zone keeps it. A rule reads no time: it answers for the instant it is given.
using UtcOffsetRule = std::function<std::int32_t(std::int64_t utcMs)>;

// The rule of one offset at every instant.
[[nodiscard]] UtcOffsetRule FixedUtcOffset(std::int32_t seconds);
// The rule of the process's local time zone (TZ, else the system's zone), read from the zone's
// tables at each instant, so standard and daylight time change on the zone's dates.
[[nodiscard]] UtcOffsetRule LocalZoneUtcOffset();

// The one wall clock of the game. Every "now" (UTC milliseconds, local date-time, time zone) comes
// from here, so tests and the script console can move time. The system clock is read only by the
// system source; a virtual source is moved by hand.
class Clock {
  public:
    // Where "now" comes from.
    class Source {
      public:
        virtual ~Source() = default;
        [[nodiscard]] virtual std::int64_t UtcMilliseconds() const = 0;
        // Seconds east of UTC at the given instant (e.g. +28800 for UTC+8).
        [[nodiscard]] virtual std::int32_t UtcOffsetSeconds(std::int64_t utcMs) const = 0;
        // The offsets of this source's zone as a rule that outlives the source (a virtual clock
        // that takes over from it keeps its zone). By default the offset of the present instant.
        [[nodiscard]] virtual UtcOffsetRule OffsetRule() const;
    };

    // The process clock. Defaults to the system source.
    static Clock& Instance();

    explicit Clock(std::unique_ptr<Source> source);

    void SetSource(std::unique_ptr<Source> source);
    // The source in force (observed, owned by the clock).
    [[nodiscard]] const Source& source() const { return *source_; }

    [[nodiscard]] std::int64_t NowUtcMilliseconds() const;
    [[nodiscard]] std::int64_t NowUtcSeconds() const { return NowUtcMilliseconds() / 1000; }
    [[nodiscard]] std::int32_t UtcOffsetSeconds() const;
    [[nodiscard]] LocalDateTime NowLocal() const;

    // Local date-time of an instant and back, in this clock's time zone.
    [[nodiscard]] LocalDateTime ToLocal(std::int64_t utcMs) const;
    [[nodiscard]] std::int64_t FromLocal(const LocalDateTime& local) const;

    // "yyyy-MM-dd HH:mm:ss" in local time; Parse reads exactly that form back to the second.
    [[nodiscard]] std::string FormatLocal(std::int64_t utcMs) const;
    [[nodiscard]] std::optional<std::int64_t> ParseLocal(std::string_view text) const;
    // "yyyy-MM-dd" local date of an instant.
    [[nodiscard]] std::string FormatLocalDate(std::int64_t utcMs) const;

    // Time-zone name as the platform reports it ("Asia/Shanghai"), or an offset text "+08:00".
    [[nodiscard]] std::string TimeZoneName() const;

  private:
    std::unique_ptr<Source> source_;
};

// The system's clock and the process's time zone. The only reader of the system clock.
class SystemClockSource final : public Clock::Source {
  public:
    [[nodiscard]] std::int64_t UtcMilliseconds() const override;
    [[nodiscard]] std::int32_t UtcOffsetSeconds(std::int64_t utcMs) const override;
    // LocalZoneUtcOffset().
    [[nodiscard]] UtcOffsetRule OffsetRule() const override;
};

// A clock that moves only when told. Its offsets follow a rule: one fixed offset, or a zone's
// rules (the virtual clock of scripted runs keeps the local zone's standard and daylight time).
class ManualClockSource final : public Clock::Source {
  public:
    explicit ManualClockSource(std::int64_t startUtcMs, std::int32_t utcOffsetSeconds = 0)
        : nowMs_(startUtcMs), rule_(FixedUtcOffset(utcOffsetSeconds)) {}
    ManualClockSource(std::int64_t startUtcMs, UtcOffsetRule rule)
        : nowMs_(startUtcMs), rule_(std::move(rule)) {}

    [[nodiscard]] std::int64_t UtcMilliseconds() const override { return nowMs_; }
    [[nodiscard]] std::int32_t UtcOffsetSeconds(std::int64_t utcMs) const override {
        return rule_(utcMs);
    }
    [[nodiscard]] UtcOffsetRule OffsetRule() const override { return rule_; }

    void Set(std::int64_t utcMs) { nowMs_ = utcMs; }
    void Advance(std::int64_t ms) { nowMs_ += ms; }
    // From now on one fixed offset at every instant.
    void SetUtcOffset(std::int32_t seconds) { rule_ = FixedUtcOffset(seconds); }

  private:
    std::int64_t nowMs_;
    UtcOffsetRule rule_;
};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
[[nodiscard]] std::int64_t DaysFromCivil(int year, int month, int day);
[[nodiscard]] LocalDateTime CivilFromSeconds(std::int64_t secondsSinceEpoch);

// Monotonic seconds since the process started; the only reader of the steady clock. Used for the
// engine's real time (realtimeSinceStartup) when no virtual clock drives the frame loop.
[[nodiscard]] double SteadySeconds();

}  // namespace engine
