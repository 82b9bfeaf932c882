#include "game/services/records.hpp"

#include "game/core/event_manager.hpp"

namespace wumble {

namespace {

template <class Args>
void Raise(const EventId<Args>& eventId, const Args& args) {
    EventManager::Instance().DispatchEvent(eventId, nullptr, &args);
}

}  // namespace

void RecordAnalytics(std::string_view name) {
    AnalyticsRecordArgs args;
    args.kind = AnalyticsRecordArgs::Kind::Record;
    args.name = name;
    Raise(RecordEvents::AnalyticsRecord, args);
}

void RecordAnalyticsEvent(std::string_view name) {
    AnalyticsRecordArgs args;
    args.kind = AnalyticsRecordArgs::Kind::Event;
    args.name = name;
    Raise(RecordEvents::AnalyticsRecord, args);
}

void RecordAnalyticsEvent(std::string_view name, const AnalyticsParams& params) {
    AnalyticsRecordArgs args;
    args.kind = AnalyticsRecordArgs::Kind::Event;
    args.name = name;
    args.params = &params;
    Raise(RecordEvents::AnalyticsRecord, args);
}

void RecordAttribution(AttributionToken token) {
    AnalyticsRecordArgs args;
    args.kind = AnalyticsRecordArgs::Kind::Attribution;
    args.token = token;
    Raise(RecordEvents::AnalyticsRecord, args);
}

void PlaySound(std::string_view name) {
    PlaySoundArgs args;
    args.name = name;
    Raise(RecordEvents::PlaySound, args);
}

}  // namespace wumble
