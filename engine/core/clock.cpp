/*
 * Turns instants in UTC milliseconds into local calendar fields and back, using the source the
 * clock owns for both the present instant and the zone offset. ToLocal adds the offset at that
 * instant and splits the sum with CivilFromSeconds. FromLocal reverses this through DaysFromCivil,
 * and the text functions are built on those two. Offset rules are self-contained callables, so
 * they stay usable after the source that gave them is replaced.
 */
#include "engine/core/clock.hpp"

#include <cstdio>
#include <ctime>

namespace engine {

// Counts years from March, so a leap day falls at the end of its year and month lengths follow one
// formula. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080
// - 719468 gives 0.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    const int y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to get the floor: y = -1
    // gives era -1 and yoe 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

LocalDateTime CivilFromSeconds(std::int64_t secondsSinceEpoch) {
    std::int64_t days = secondsSinceEpoch / 86400;
    std::int64_t rem = secondsSinceEpoch % 86400;
    // Instants before 1970 leave a negative remainder. Second -1 becomes day -1 with 86399
    // seconds, which is 23:59:59 on 1969-12-31.
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    LocalDateTime out;
    out.hour = static_cast<int>(rem / 3600);
    out.minute = static_cast<int>(rem % 3600 / 60);
    out.second = static_cast<int>(rem % 60);
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 is 145999, giving year 399 where 146000 would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    out.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    const std::int64_t wd = (days % 7 + 7 + 4) % 7;  // 1970-01-01 was a Thursday
    out.dayOfWeek = static_cast<int>(wd);
    return out;
}

UtcOffsetRule FixedUtcOffset(std::int32_t seconds) {
    return [seconds](std::int64_t) { return seconds; };
}

UtcOffsetRule LocalZoneUtcOffset() {
    // Captures nothing and builds its own source at each call, so the rule depends on no object's
    // lifetime.
    return [](std::int64_t utcMs) { return SystemClockSource().UtcOffsetSeconds(utcMs); };
}

UtcOffsetRule Clock::Source::OffsetRule() const {
    // Freezes the offset of the present instant; a source whose offset varies has to override
    // this.
    return FixedUtcOffset(UtcOffsetSeconds(UtcMilliseconds()));
}

Clock& Clock::Instance() {
    static Clock clock(std::make_unique<SystemClockSource>());
    return clock;
}

Clock::Clock(std::unique_ptr<Source> source) : source_(std::move(source)) {}

void Clock::SetSource(std::unique_ptr<Source> source) {
    // Destroys the previous source, so references obtained from source() end here. The new one
    // must not be null, since queries dereference it unchecked.
    source_ = std::move(source);
}

std::int64_t Clock::NowUtcMilliseconds() const {
    return source_->UtcMilliseconds();
}

std::int32_t Clock::UtcOffsetSeconds() const {
    return source_->UtcOffsetSeconds(NowUtcMilliseconds());
}

LocalDateTime Clock::NowLocal() const {
    return ToLocal(NowUtcMilliseconds());
}

LocalDateTime Clock::ToLocal(std::int64_t utcMs) const {
    std::int64_t seconds = utcMs / 1000;
    // Rounds down rather than toward zero, so -1 ms belongs to second -1 and not to second 0.
    if (utcMs % 1000 < 0) {
        seconds -= 1;
    }
    return CivilFromSeconds(seconds + source_->UtcOffsetSeconds(utcMs));
}

std::int64_t Clock::FromLocal(const LocalDateTime& local) const {
    const std::int64_t localSeconds = DaysFromCivil(local.year, local.month, local.day) * 86400 +
                                      local.hour * 3600 + local.minute * 60 + local.second;
    // The offset at the instant itself; one correction step settles daylight-saving edges.
    std::int64_t guess = (localSeconds - source_->UtcOffsetSeconds(localSeconds * 1000)) * 1000;
    // The first guess used the offset found by reading the local time as if it were UTC; this asks
    // again at the estimated instant. With a fixed offset both steps agree.
    guess = (localSeconds - source_->UtcOffsetSeconds(guess)) * 1000;
    return guess;
}

std::string Clock::FormatLocal(std::int64_t utcMs) const {
    const LocalDateTime t = ToLocal(utcMs);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::string Clock::FormatLocalDate(std::int64_t utcMs) const {
    const LocalDateTime t = ToLocal(utcMs);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

namespace {
// Accepts digits only, with no sign or blank, and writes `out` only on success.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}
}  // namespace

std::optional<std::int64_t> Clock::ParseLocal(std::string_view text) const {
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    LocalDateTime t;
    if (!ReadDigits(text, 0, 4, t.year) || !ReadDigits(text, 5, 2, t.month) ||
        !ReadDigits(text, 8, 2, t.day) || !ReadDigits(text, 11, 2, t.hour) ||
        !ReadDigits(text, 14, 2, t.minute) || !ReadDigits(text, 17, 2, t.second)) {
        return std::nullopt;
    }
    // Digits alone cannot give a negative number, so the time fields need only upper limits.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59) {
        return std::nullopt;
    }
    return FromLocal(t);
}

std::string Clock::TimeZoneName() const {
    const std::int32_t offset = UtcOffsetSeconds();
    // Splitting the absolute value keeps the minutes positive: -12600 prints as "-03:30".
    const std::int32_t a = offset < 0 ? -offset : offset;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 3600, a % 3600 / 60);
    return buf;
}

std::int64_t SystemClockSource::UtcMilliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int32_t SystemClockSource::UtcOffsetSeconds(std::int64_t utcMs) const {
    const std::time_t t = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return 0;  // an instant beyond the zone tables' range
    }
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

UtcOffsetRule SystemClockSource::OffsetRule() const {
    return LocalZoneUtcOffset();
}

double SteadySeconds() {
    using namespace std::chrono;
    // The first call fixes the zero point, and later calls measure from it.
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

}  // namespace engine
