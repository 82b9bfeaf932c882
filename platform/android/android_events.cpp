/*
 * Builds the Android side's events and turns them into JSON. The event makers fill in a kind, a
 * name and parameters; EventJson lays these out in a fixed order, while ParamsJson and ValueJson
 * call each other to descend into nested maps. Text output goes through Dump.
 */
#include "platform/android/android_events.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity; they are written as null rather than failing the whole line.
Json NumberJson(double value) {
    if (!std::isfinite(value)) {
        return Json(nullptr);
    }
    return Json(value);
}

// Takes the float's shortest text because plain widening would expose its rounding: 0.1f widened
// is 0.10000000149011612, whereas to_chars writes "0.1" and strtod reads that as the double 0.1.
Json FloatJson(float value) {
    if (!std::isfinite(value)) {
        return Json(nullptr);
    }
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) {
        return Json(static_cast<double>(value));
    }
    // to_chars writes no terminator, so the text is copied into a string before strtod reads it.
    return Json(std::strtod(std::string(buffer, end).c_str(), nullptr));
}

Json ValueJson(const AndroidValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, AndroidMap>) {
                return ParamsJson(v);
            } else if constexpr (std::is_same_v<T, float>) {
                return FloatJson(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return NumberJson(v);
            } else {
                return Json(v);
            }
        },
        value.value);
}

// Text that is not valid UTF-8 is replaced rather than failing the whole line.
std::string Dump(const Json& j) {
    // An indent of -1 gives compact output, and line breaks inside texts are escaped, so the
    // result stays on one line.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

AndroidEvent AnalyticsEvent(std::string_view name, const AndroidMap& params) {
    return {"analytics", std::string(name), params};
}

AndroidEvent AttributionEvent(std::string_view token) {
    return {"attribution", std::string(token), {}};
}

AndroidEvent RevenueEvent(double revenue, std::string_view network, std::string_view adUnit) {
    return {
        "revenue",
        "ad_revenue",
        {{"revenue", revenue}, {"network", std::string(network)}, {"adUnit", std::string(adUnit)}}};
}

nlohmann::ordered_json ParamsJson(const AndroidMap& params) {
    Json object = Json::object();
    for (const auto& [key, value] : params) {
        // Assignment overwrites an existing key where it stands: a=1, b=2, a=3 comes out as a=3,
        // b=2.
        object[key] = ValueJson(value);
    }
    return object;
}

std::string ParamsToJson(const AndroidMap& params) {
    return Dump(ParamsJson(params));
}

nlohmann::ordered_json EventJson(const AndroidEvent& event) {
    Json line = Json::object();
    line["kind"] = event.kind;
    line["name"] = event.name;
    line["params"] = ParamsJson(event.params);
    return line;
}

std::string EventToJsonLine(const AndroidEvent& event) {
    return Dump(EventJson(event));
}

std::string FormatDouble(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The shortest form of a double needs at most 24 characters, so the buffer suffices. Infinity
    // and NaN come out as text such as "inf", unlike the null used in JSON.
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

}  // namespace platform
