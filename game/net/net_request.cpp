/*
 * Holds the text and number rules that requests and answers share: time zone names, cookies, the
 * envelope check, and the app version. Most functions are pure; the exceptions are the clock
 * readers, the version text kept in one process-wide slot, and the base URL, which is asked of
 * NetContext. ParseNetResponse in the header relies on EnvelopeProblem returning an empty text
 * before it converts a body.
 */
#include "game/net/net_request.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "game/net/net_context.hpp"

#ifndef WUMBLE_APP_VERSION
// Used only when the build defines no version; it parses to 0.
#define WUMBLE_APP_VERSION "0.0.0"
#endif

namespace wumble {

std::string FormatTimeZone(std::int32_t offsetSeconds) {
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive
    // counterpart.
    const std::int64_t magnitude = offsetSeconds < 0 ? -static_cast<std::int64_t>(offsetSeconds)
                                                     : static_cast<std::int64_t>(offsetSeconds);
    // hh:mm:ss of the offset's time span, then the seconds dropped.
    const auto hours = static_cast<int>(magnitude / 3600 % 24);
    // For 19800, hours is 5 and the remaining 1800 seconds give 30, so "GMT+05:30". Whole days
    // fall away in the hours: 90000 gives "GMT+01:00". An offset of -30 keeps its sign and gives
    // "GMT-00:00".
    const auto minutes = static_cast<int>(magnitude % 3600 / 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%02d:%02d", offsetSeconds < 0 ? "-" : "+", hours, minutes);
    return std::string("GMT") + buf;
}

namespace {

// Reads the local date and time as if it were UTC and subtracts the real UTC seconds. At midnight
// UTC a clock showing 08:00 the same day gives 28800.
std::int32_t OffsetAt(const engine::Clock& clock, std::int64_t utcSeconds) {
    const engine::LocalDateTime local = clock.ToLocal(utcSeconds * 1000);
    const std::int64_t localSeconds =
        engine::DaysFromCivil(local.year, local.month, local.day) * 86400 + local.hour * 3600 +
        local.minute * 60 + local.second;
    return static_cast<std::int32_t>(localSeconds - utcSeconds);
}

}  // namespace

// With +3600 in January and +7200 in July the result is 3600; with the seasons swapped, +39600 and
// +36000, it is 36000.
std::int32_t StandardUtcOffsetSeconds(const engine::Clock& clock) {
    const int year = engine::CivilFromSeconds(clock.NowUtcSeconds()).year;
    const std::int64_t january = engine::DaysFromCivil(year, 1, 1) * 86400;
    const std::int64_t july = engine::DaysFromCivil(year, 7, 1) * 86400;
    return std::min(OffsetAt(clock, january), OffsetAt(clock, july));
}

std::string DeviceTimeZone() {
    return FormatTimeZone(StandardUtcOffsetSeconds(engine::Clock::Instance()));
}

// The replace handler matters: the library's default throws on invalid UTF-8, and a log line must
// not do that.
std::string IndentedJson(const engine::json::Json& j) {
    return j.dump(2, ' ', false, engine::json::Json::error_handler_t::replace);
}

// The order protects the later steps: the tree must exist, then be an object, before error_code is
// looked up.
std::string EnvelopeProblem(const std::optional<engine::json::Json>& tree) {
    if (!tree) {
        return "the body is not JSON";
    }
    if (!tree->is_object()) {
        return "the body is not a JSON object";
    }
    const auto code = tree->find("error_code");
    if (code == tree->end()) {
        return "the body has no error_code";
    }
    if (!code->is_number_integer() && !code->is_number_unsigned()) {
        return "error_code is not an integer";
    }
    // Read only to test the fit, then dropped: 3000000000 is an integer but too large for 32 bits.
    std::int32_t value = 0;
    if (!engine::json::detail::ReadInteger(*code, value)) {
        return "error_code is out of range";
    }
    return {};
}

std::string BaseModel::ToString() const {
    return IndentedJson(engine::json::ToJson(*this));
}

std::string BaseHttpResultModel::ToString() const {
    return IndentedJson(engine::json::ToJson(*this));
}

bool IsServerTimestampInRange(std::int64_t seconds) {
    constexpr std::int64_t kFirst = 946684800;  // 2000-01-01T00:00:00Z
    constexpr std::int64_t kLast = 4102444800;  // 2100-01-01T00:00:00Z
    return seconds >= kFirst && seconds <= kLast;
}

// Keys and values go in unescaped; SendWithResends checks the finished text with
// IsSendableHeaderValue before it is sent.
std::string TypedCookie(std::string_view tokenEntry, const CookieDic& extra, bool organic) {
    std::string cookie(tokenEntry);
    for (const auto& [key, value] : extra) {
        cookie += "; ";
        cookie += key;
        cookie += "=";
        cookie += value;
    }
    cookie += organic ? "; organic=1" : "; organic=0";
    return cookie;
}

// Unlike the typed cookie, this one ends in a semicolon: versions 105 and 3 give "auth_token=T;
// init_version=105; bc_v=3;".
std::string EventCookie(std::string_view tokenEntry, std::int32_t appVersion,
                        std::int32_t bonusCenterVersion) {
    std::string cookie(tokenEntry);
    cookie += "; init_version=" + std::to_string(appVersion);
    cookie += "; bc_v=" + std::to_string(bonusCenterVersion) + ";";
    return cookie;
}

bool IsSendableHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters. Tab is refused, an empty text passes.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Dots carry no weight, so "1.10" and "11.0" both give 110. The digit test also turns away a minus
// sign, which from_chars would accept, and a suffix: "1.0.5-beta" gives 0.
std::int32_t ParseAppVersion(std::string_view version) {
    std::string digits;
    digits.reserve(version.size());
    for (const char c : version) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

namespace {
// A function-local static, so the text exists at the first call, however early. AppVersionName
// returns a reference to it, which shows later changes by SetAppVersionName.
std::string& VersionSlot() {
    static std::string version = WUMBLE_APP_VERSION;
    return version;
}
}  // namespace

const std::string& AppVersionName() {
    return VersionSlot();
}

void SetAppVersionName(std::string version) {
    VersionSlot() = std::move(version);
}

namespace appinfo {
std::int32_t GetAppVersion() {
    return ParseAppVersion(AppVersionName());
}
}  // namespace appinfo

// The text belongs to NetContext, whose Configure drops it, so copy it if it must last longer.
const std::string& NetConstant::URL() {
    return NetContext::Instance().BaseUrl();
}

}  // namespace wumble
