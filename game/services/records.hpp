#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "game/core/event_args.hpp"
#include "game/core/event_id.hpp"

namespace wumble {

// Analytics parameters: name → text value.
using AnalyticsParams = std::map<std::string, std::string, std::less<>>;

// The attribution tokens that the analytics front configures (UsageConst) and callers below it
// send by name.
enum class AttributionToken { launch, merge_click };

// The argument record of RecordEvents::AnalyticsRecord.
struct AnalyticsRecordArgs final : EventArgs {
    enum class Kind {
        Record,       // UsageAnalytics.Record: a name-only event (sends nothing)
        Event,        // UsageAnalytics.RecordEvent with `params`
        Attribution,  // UsageAnalytics.AdjustRecord of the configured `token`
    };
    Kind kind = Kind::Record;
    std::string_view name;
    const AnalyticsParams* params = nullptr;
    AttributionToken token = AttributionToken::launch;
};

// The argument record of RecordEvents::PlaySound: a sound by name ("prize" for a merge or an
// opened gift, "click_box" for a tapped box, "new_box" for a box placed, "coin" for a production,
// "spawn" for the box button).
struct PlaySoundArgs final : EventArgs {
    std::string_view name;
};

// Notifications that any folder raises on the game's event bus (EventManager) and that their
// listeners serve, however many there are: analytics records (the analytics front listens) and
// sounds to play (the sound manager listens). Without a listener nothing happens. Raising one
// allocates nothing; the records' texts are valid for the dispatch only.
struct RecordEvents {
    static constexpr EventId<AnalyticsRecordArgs> AnalyticsRecord{"Records::AnalyticsRecord"};
    static constexpr EventId<PlaySoundArgs> PlaySound{"Records::PlaySound"};
};

// UsageAnalytics.Record(name): a name-only event.
void RecordAnalytics(std::string_view name);
// UsageAnalytics.RecordEvent(name), without parameters.
void RecordAnalyticsEvent(std::string_view name);
// UsageAnalytics.RecordEvent(name, params).
void RecordAnalyticsEvent(std::string_view name, const AnalyticsParams& params);
// UsageAnalytics.AdjustRecord of the configured token.
void RecordAttribution(AttributionToken token);
void PlaySound(std::string_view name);

// What a record carries as "user_id" for the player's token: the first 32 hexadecimal digits of
// its SHA-256, so that the token itself never leaves through analytics. Empty (logged) when no
// digest can be made; never the token.
[[nodiscard]] std::string AnalyticsUserId(std::string_view token);

}  // namespace wumble
