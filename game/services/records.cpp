/*
 * Turns plain function calls into events on the shared event bus. Each recording function fills an
 * argument record on its own stack and hands it to Raise, and whoever listens does the actual
 * sending or playing. The user id is made apart from that path: it hashes the token with a
 * libcrypto that is loaded on first need.
 */
#include "game/services/records.hpp"

#include <openssl/evp.h>

#include "engine/log/log.hpp"
#include "engine/shared_library/shared_library.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

namespace {

template <class Args>
void Raise(const EventId<Args>& eventId, const Args& args) {
    // Listeners get a pointer to the caller's local record, so whatever they keep past the
    // dispatch must be copied.
    EventManager::Instance().DispatchEvent(eventId, nullptr, &args);
}

// SHA-256 from libcrypto, loaded when the first user id is made: a run without a player's token
// never maps the library. Null when it cannot be loaded.
struct Sha256Library {
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
};
const Sha256Library* Sha256() {
    // The initializer runs once, so a failed load is remembered too: later calls return null
    // without another attempt.
    static const Sha256Library* const loaded = []() -> const Sha256Library* {
        engine::SharedLibrary crypto("libcrypto.so.3");
        // Static, because the returned pointer must outlive the lambda.
        static Sha256Library library;
        crypto.Bind(library.digest, "EVP_Digest");
        crypto.Bind(library.sha256, "EVP_sha256");
        if (!crypto.Ready()) {
            engine::log::Error("analytics: " + crypto.error());
            return nullptr;
        }
        return &library;
    }();
    return loaded;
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
    const Sha256Library* sha = Sha256();
    // The null test must come first, since both calls go through the loaded pointers. The length
    // test covers the 16 bytes read below.
    if (sha == nullptr ||
        sha->digest(token.data(), token.size(), digest, &length, sha->sha256(), nullptr) != 1 ||
        length < 16) {
        engine::log::Error("analytics: SHA-256 is unavailable; the user id is left empty");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    // Each byte gives two digits, high half first: 0x3F becomes "3f", so 16 bytes fill the 32
    // characters.
    for (unsigned int i = 0; i < 16; ++i) {
        id += kHex[digest[i] >> 4];
        id += kHex[digest[i] & 0xF];
    }
    return id;
}

}  // namespace wumble
