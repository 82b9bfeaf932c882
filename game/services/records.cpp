#include "game/services/records.hpp"

#include <openssl/evp.h>

#include "engine/log/log.hpp"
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

std::string AnalyticsUserId(std::string_view token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr) != 1 ||
        length < 16) {
        engine::log::Error("analytics: SHA-256 is unavailable; the user id is left empty");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (unsigned int i = 0; i < 16; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 0xF];
    }
    return id;
}

}  // namespace wumble
