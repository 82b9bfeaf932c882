#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/android/android_side.hpp"

// The events the Android side sends, and their JSON form (one line of analytics.jsonl, and the
// console's "events" answer): {"kind":…,"name":…,"params":{…}}.
namespace platform {

[[nodiscard]] AndroidEvent AnalyticsEvent(std::string_view name, const AndroidMap& params);
[[nodiscard]] AndroidEvent AttributionEvent(std::string_view token);
[[nodiscard]] AndroidEvent RevenueEvent(double revenue, std::string_view network,
                                        std::string_view adUnit);

// Parameters as a JSON object in their order: texts as strings, numbers as numbers (a float by
// its shortest text, so 0.1f is 0.1), booleans as booleans, nested maps as objects. A key given
// twice keeps its first place and its last value, as a Java HashMap would.
[[nodiscard]] nlohmann::ordered_json ParamsJson(const AndroidMap& params);
[[nodiscard]] std::string ParamsToJson(const AndroidMap& params);
[[nodiscard]] nlohmann::ordered_json EventJson(const AndroidEvent& event);
// The event as one line of JSON without the line break.
[[nodiscard]] std::string EventToJsonLine(const AndroidEvent& event);

// The shortest text that reads back as the same double ("0.25", "1e-07").
[[nodiscard]] std::string FormatDouble(double value);

}  // namespace platform
