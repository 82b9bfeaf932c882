/*
 * Holds the per-thread state behind tolerant JSON reading and turns text into trees and back. As
 * the header's readers descend, field scopes push and pop path segments, so a wrong-kind report
 * can name the exact spot; a report scope selects the ParseReport that is counted into. Both are
 * thread-local, so reads on different threads do not mix.
 */
#include "engine/json/json.hpp"

#include <charconv>
#include <string>
#include <variant>
#include <vector>

#include "engine/format/format.hpp"
#include "engine/log/log.hpp"

namespace engine::json {

namespace {

// The field path being read on this thread, and where wrong-kind fields are counted.
thread_local std::vector<std::variant<std::string, std::size_t>> tPath;
thread_local ParseReport* tReport = nullptr;

// Names are joined with dots, indexes are bracketed without one: "buildings", 3, "id" gives
// "buildings[3].id".
std::string PathText() {
    std::string text;
    for (const auto& segment : tPath) {
        if (const auto* name = std::get_if<std::string>(&segment)) {
            if (!text.empty()) {
                text += '.';
            }
            text += *name;
        } else {
            text += '[' + std::to_string(std::get<std::size_t>(segment)) + ']';
        }
    }
    return text.empty() ? "(top)" : text;
}

}  // namespace

namespace detail {

void ReportWrongKind() {
    if (tReport != nullptr) {
        ++tReport->wrongKindFields;
        // The count goes on rising past the cap; only the stored paths stop at 16.
        if (tReport->wrongKindPaths.size() < ParseReport::kMaxNamedPaths) {
            tReport->wrongKindPaths.push_back(PathText());
        }
    }
    log::Debug("json: " + PathText() + " has the wrong kind; its previous value is kept");
}

FieldScope::FieldScope(std::string_view name) {
    tPath.emplace_back(std::string(name));
}
FieldScope::FieldScope(std::size_t index) {
    tPath.emplace_back(index);
}
FieldScope::~FieldScope() {
    tPath.pop_back();
}

// Remembers the outer report so that nested scopes can restore it, which needs them to end in
// reverse order.
ReportScope::ReportScope(ParseReport* report) : previous_(tReport) {
    tReport = report;
}
ReportScope::~ReportScope() {
    tReport = previous_;
}

Json FloatJson(float value) {
    const std::string text = format::RoundTripFloat(value);
    double nearest = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), nearest);
    if (result.ec != std::errc{}) {
        return Json(static_cast<double>(value));  // NaN and infinities: written as null
    }
    return Json(nearest);
}

}  // namespace detail

std::string DumpJson(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> ParseJson(std::string_view text) {
    // The last argument turns parse exceptions off; bad text gives a discarded value instead.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        return std::nullopt;
    }
    return j;
}

}  // namespace engine::json
