/*
 * Connects the analytics records raised on the event bus to the calls that send them.
 * InstallAnalytics gives the context a listener, which connects itself on construction and then
 * routes each record by its kind to UsageAnalytics. The console command works from the other end,
 * reading back what reached the Android side.
 */
#include "game/analytics/analytics_module.hpp"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/console/command_registry.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/services/game_context.hpp"
#include "game/services/records.hpp"
#include "platform/android/android_events.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {

namespace {

std::string_view ConfiguredToken(AttributionToken token) {
    switch (token) {
        case AttributionToken::launch:
            return UsageConst::launch;
        case AttributionToken::merge_click:
            return UsageConst::merge_click;
    }
    // Reached only for a value outside the enumerators; the empty result makes OnRecord send
    // nothing.
    return {};
}

}  // namespace

AnalyticsRecordListener::AnalyticsRecordListener()
    : connection_(EventManager::Instance().Connect(
          RecordEvents::AnalyticsRecord,
          EventHandler::Bind<&AnalyticsRecordListener::OnRecord>(*this))) {}

void AnalyticsRecordListener::OnRecord(void* /*sender*/, const AnalyticsRecordArgs* record) {
    if (record == nullptr) {
        return;
    }
    switch (record->kind) {
        case AnalyticsRecordArgs::Kind::Record:
            UsageAnalytics::Record(record->name);
            return;
        case AnalyticsRecordArgs::Kind::Event: {
            // Null parameters select the overload that takes a name alone; a list that exists but
            // is empty still goes out through the map overload.
            if (record->params == nullptr) {
                UsageAnalytics::RecordEvent(record->name);
                return;
            }
            // Entries are appended in the order of the record's list, each text wrapped in the
            // variant type the map holds.
            UsageAnalytics::Map map;
            for (const auto& [key, value] : *record->params) {
                map.emplace_back(key, platform::AndroidValue{value});
            }
            UsageAnalytics::RecordEvent(record->name, map);
            return;
        }
        case AnalyticsRecordArgs::Kind::Attribution:
            if (const std::string_view token = ConfiguredToken(record->token); !token.empty()) {
                UsageAnalytics::AdjustRecord(token);
            }
            return;
    }
}

void InstallAnalytics(GameContext& context) {
    context.Keep(std::make_unique<AnalyticsRecordListener>());
    context.commands().Register(
        "events", [](const engine::console::CommandLine&) -> engine::console::Reply {
            nlohmann::ordered_json events = nlohmann::ordered_json::array();
            // Taking the events also removes them, so a second call with nothing sent in between
            // replies with an empty array.
            for (const auto& event : platform::Android().TakeEvents()) {
                events.push_back(platform::EventJson(event));
            }
            return engine::console::Reply::Ok({{"events", std::move(events)}});
        });
}

}  // namespace wumble
