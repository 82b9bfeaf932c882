/*
 * Sends analytics, attribution and revenue events to the Android side. Text and map records first
 * gain the city's progress and the coins, then go through RecordEvent, where parameters holding
 * the player's token are rewritten. Integer records skip the progress step, and the attribution
 * calls skip both.
 */
#include "game/analytics/usage_analytics.hpp"

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/level_progress.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/records.hpp"

namespace wumble {

namespace {

// The map is a sequence of pairs and would accept a second equal key, so uniqueness has to be
// checked by hand. Only the top level is searched.
bool HasKey(const UsageAnalytics::Map& map, std::string_view key) {
    for (const auto& entry : map) {
        if (entry.first == key) {
            return true;
        }
    }
    return false;
}

// Replaces every text equal to `token` (at any depth) by `replacement`.
void ReplaceToken(UsageAnalytics::Map& map, std::string_view token,
                  const std::string& replacement) {
    for (auto& entry : map) {
        if (auto* text = std::get_if<std::string>(&entry.second.value)) {
            if (*text == token) {
                *text = replacement;
            }
        } else if (auto* nested = std::get_if<UsageAnalytics::Map>(&entry.second.value)) {
            ReplaceToken(*nested, token, replacement);
        }
    }
}

// Must look at the same depths and use the same whole-text match as ReplaceToken; a token found by
// only one of them would go out unreplaced. With token "abc", the text "abc" matches and "abc-1"
// does not.
bool ContainsToken(const UsageAnalytics::Map& map, std::string_view token) {
    for (const auto& entry : map) {
        if (const auto* text = std::get_if<std::string>(&entry.second.value)) {
            if (*text == token) {
                return true;
            }
        } else if (const auto* nested = std::get_if<UsageAnalytics::Map>(&entry.second.value)) {
            if (ContainsToken(*nested, token)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Sends nothing: a name without values ends here, unlike RecordEvent with a name alone.
void UsageAnalytics::Record(std::string_view /*path*/) {}

void UsageAnalytics::RecordEvent(std::string_view eventName) {
    platform::Android().firebaseRecord(eventName);
}

void UsageAnalytics::RecordEvent(std::string_view eventName, const Map& dic) {
    // The player's token must never reach analytics: a value that is the stored token is sent as
    // its one-way id instead.
    const std::string token = engine::Prefs().GetString(prefkeys::DeviceInfo);
    // Without the emptiness test, a missing token would match every empty parameter and turn it
    // into an id. The map is copied only on a match, as the caller's is const.
    if (!token.empty() && ContainsToken(dic, token)) {
        Map scrubbed = dic;
        ReplaceToken(scrubbed, token, AnalyticsUserId(token));
        platform::Android().firebaseRecord(eventName, scrubbed);
        return;
    }
    platform::Android().firebaseRecord(eventName, dic);
}

void UsageAnalytics::Record(std::string_view path, Map values) {
    try {
        const CurrencyManager* ledger = CurrencyManager::instance;
        // With no level or coin ledger there is no progress to attach, and the event is dropped
        // without a log entry.
        if (LevelProgress::instance == nullptr || ledger == nullptr) {
            return;
        }
        const City& city = BoardCity().currentCity();
        // All three keys are checked before any is added. A caller that supplies one of them
        // itself causes a throw, caught below, which ends in an error log and no event.
        for (std::string_view key : {kMaxBuildingLevel, kPlayerLevel, kCurrency}) {
            if (HasKey(values, key)) {
                throw std::invalid_argument(
                    "An item with the same key has already been added. Key: " + std::string(key));
            }
        }
        values.emplace_back(std::string(kMaxBuildingLevel), engine::format::Integer(city.discover));
        values.emplace_back(std::string(kPlayerLevel), engine::format::Integer(city.level));
        values.emplace_back(std::string(kCurrency), engine::format::Integer(ledger->coins));
    } catch (const std::exception& e) {
        engine::log::Error(std::string(kRecordFailed) + " " + e.what());
        return;
    }
    // Outside the try block, so an exception from sending reaches the caller instead of being
    // logged as a failed record.
    RecordEvent(path, values);
}

void UsageAnalytics::Record(std::string_view path, std::string_view value) {
    Record(path, Map{{"value", std::string(value)}});
}

// Goes straight to RecordEvent, so it carries only "value" and is sent even when no city or ledger
// exists.
void UsageAnalytics::Record(std::string_view path, std::int32_t value) {
    RecordEvent(path, Map{{"value", engine::format::Integer(value)}});
}

void UsageAnalytics::AdjustRecord(std::string_view eventId) {
    platform::Android().adjustTrackEvent(eventId);
}

void UsageAnalytics::AdjustRecordAdRevenue(double value, std::string_view network,
                                           std::string_view adUnit) {
    // The Android side receives a java.lang.Double made from the invariant text.
    const std::string text = engine::format::PlainDouble(value);
    // Parsing the printed text back makes the number sent the one that text stands for.
    const double revenue = std::strtod(text.c_str(), nullptr);
    platform::Android().adjustTrackAdRevenue(revenue, network, adUnit);
}

}  // namespace wumble
