#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/json/json.hpp"

namespace wumble {

// ---- the request envelope -------------------------------------------------------------------

// "GMT" + the signed hours and minutes of a UTC offset: +28800 gives "GMT+08:00", -12600 gives
// "GMT-03:30", 0 gives "GMT+00:00". Seconds of the offset are dropped (truncated toward zero).
[[nodiscard]] std::string FormatTimeZone(std::int32_t offsetSeconds);
// The clock's standard UTC offset in the current year, daylight saving not applied: the smaller
// of the offsets at the start of January and of July (daylight saving only ever adds).
[[nodiscard]] std::int32_t StandardUtcOffsetSeconds(const engine::Clock& clock);
// FormatTimeZone of the process clock's standard offset.
[[nodiscard]] std::string DeviceTimeZone();

// Base of every typed request body; `time_zone` is set when the record is made.
struct NetRequest {
    std::string time_zone = DeviceTimeZone();
};
WUMBLE_RECORD(NetRequest, time_zone)

// The record form of a request derived from NetRequest: `time_zone` first, then the derived
// record's fields in declaration order, as the server expects them.
//   struct SyncUserDataRequest : NetRequest { std::int32_t money_balance = 0; ... };
//   WUMBLE_NET_REQUEST(SyncUserDataRequest, money_balance, ...)
#define WUMBLE_NET_REQUEST(Type, ...) WUMBLE_RECORD(Type, time_zone, __VA_ARGS__)

// ---- response records -----------------------------------------------------------------------

// The envelope of every typed response; `data` is absent when the server sent none (or sent
// something that is not a T).
template <class T>
struct NetResponse {
    std::optional<T> data;
    std::int32_t error_code = 0;
    std::string msg;

    [[nodiscard]] bool IsSucceed() const { return error_code == 0; }
    [[nodiscard]] bool IsSucceedAndDataNotNull() const { return IsSucceed() && data.has_value(); }
    // Indented JSON, for the log.
    [[nodiscard]] std::string ToString() const;
};

template <class T>
std::true_type WumbleRecordTag(const NetResponse<T>*) {
    return {};
}
template <class T>
void to_json(engine::json::Json& j, const NetResponse<T>& record) {
    j = engine::json::Json::object();
    engine::json::detail::WriteField(j, "data", record.data);
    engine::json::detail::WriteField(j, "error_code", record.error_code);
    engine::json::detail::WriteField(j, "msg", record.msg);
}
template <class T>
void from_json(const engine::json::Json& j, NetResponse<T>& record) {
    if (!j.is_object()) {
        return;
    }
    engine::json::detail::ReadField(j, "data", record.data);
    engine::json::detail::ReadField(j, "error_code", record.error_code);
    engine::json::detail::ReadField(j, "msg", record.msg);
}

// Indented JSON text of a tree (invalid UTF-8 replaced).
[[nodiscard]] std::string IndentedJson(const engine::json::Json& j);

template <class T>
std::string NetResponse<T>::ToString() const {
    return IndentedJson(engine::json::ToJson(*this));
}

// Why a response text was not taken as an envelope; empty when it was.
[[nodiscard]] std::string EnvelopeProblem(const std::optional<engine::json::Json>& tree);

// A response text as NetResponse<T>: nothing when it is not JSON, not an object, or has no
// integer error_code (a body without one cannot say whether the call succeeded).
template <class T>
[[nodiscard]] std::optional<NetResponse<T>> ParseNetResponse(std::string_view text,
                                                             std::string* problem = nullptr) {
    auto tree = engine::json::ParseJson(text);
    std::string why = EnvelopeProblem(tree);
    if (!why.empty()) {
        if (problem != nullptr) {
            *problem = std::move(why);
        }
        return std::nullopt;
    }
    return engine::json::FromJson<NetResponse<T>>(*tree);
}

// Base records of bodies read from the event path.
struct BaseModel {
    std::int32_t error_code = 0;
    std::string message;
    [[nodiscard]] std::string ToString() const;
};
WUMBLE_RECORD(BaseModel, error_code, message)

struct BaseHttpResultModel {
    std::int32_t error_code = 0;
    std::string result_message;
    std::int64_t time_unix = 0;
    [[nodiscard]] std::string ToString() const;
};
WUMBLE_RECORD(BaseHttpResultModel, error_code, result_message, time_unix)

// A server timestamp (seconds since 1970 UTC) that a reader may take: from 2000-01-01 to
// 2100-01-01 inclusive. Anything else is a broken answer, not a date.
[[nodiscard]] bool IsServerTimestampInRange(std::int64_t seconds);

// ---- cookies --------------------------------------------------------------------------------

// Extra cookie entries of a typed request, sent in this order.
using CookieDic = std::vector<std::pair<std::string, std::string>>;

// Both forms start with `tokenEntry`, HttpManager.GetToken() ("auth_token=" + the token).
// The typed path's cookie: auth_token=T[; key=value ...]; organic=1|0.
[[nodiscard]] std::string TypedCookie(std::string_view tokenEntry, const CookieDic& extra,
                                      bool organic);
// The event path's cookie: auth_token=T; init_version=V; bc_v=B;
[[nodiscard]] std::string EventCookie(std::string_view tokenEntry, std::int32_t appVersion,
                                      std::int32_t bonusCenterVersion);
// False when a cookie text holds a byte a header line cannot carry (control characters, CR and
// LF among them): sending it would split the header.
[[nodiscard]] bool IsSendableHeaderValue(std::string_view value);

// ---- the app version ------------------------------------------------------------------------

// The version text with every "." removed, read as a decimal number ("1.0.5" gives 105); 0 when
// what remains is not a number that fits 32 bits.
[[nodiscard]] std::int32_t ParseAppVersion(std::string_view version);
// The app's version text: the build's version unless set.
[[nodiscard]] const std::string& AppVersionName();
void SetAppVersionName(std::string version);

namespace appinfo {
// ParseAppVersion(AppVersionName()), the body of AppUtility.GetAppVersion(), which forwards
// here. Game code calls the member.
[[nodiscard]] std::int32_t GetAppVersion();
}  // namespace appinfo

// ---- base URL -------------------------------------------------------------------------------

// The game server's base URL, "https://" + Constant.server + "/", fixed at its first use.
struct NetConstant {
    [[nodiscard]] static const std::string& URL();
};

}  // namespace wumble
