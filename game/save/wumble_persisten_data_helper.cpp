/*
 * Keeps the video usage map in step with its JSON text in the preference store. Init runs first:
 * it seeds the store if needed, then replaces the map with what the strict reader accepts, or
 * empties it. The other methods work on the one map behind videoUsage(), and nothing here writes
 * their changes back to the store.
 */
#include "game/save/wumble_persisten_data_helper.hpp"

#include <limits>
#include <optional>

#include "engine/json/json.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

namespace {

using engine::json::Json;

// The record read strictly: every member an object, every inner member a 32-bit integer.
std::optional<WumblePersistenDataHelper::VideoUsage> ReadVideoUsage(std::string_view text) {
    auto tree = engine::json::ParseJson(text);
    if (!tree || !tree->is_object()) {
        return std::nullopt;
    }
    // Filled locally and returned whole, so a text refused halfway leaves the shared map
    // untouched.
    WumblePersistenDataHelper::VideoUsage usage;
    for (const auto& [placement, counts] : tree->items()) {
        if (!counts.is_object()) {
            return std::nullopt;
        }
        // Creates the inner map even when the member is an empty object, so a placement without
        // counts survives a round trip.
        auto& inner = usage[placement];
        for (const auto& [name, count] : counts.items()) {
            if (!count.is_number_integer()) {
                return std::nullopt;
            }
            // Read as 64 bits so that the range is tested before narrowing: 2147483648 is refused
            // instead of wrapping to a negative count.
            const auto value = count.get<std::int64_t>();
            if (value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max()) {
                return std::nullopt;
            }
            inner[name] = static_cast<std::int32_t>(value);
        }
    }
    return usage;
}

}  // namespace

WumblePersistenDataHelper::VideoUsage& WumblePersistenDataHelper::videoUsage() {
    static VideoUsage usage;
    return usage;
}

void WumblePersistenDataHelper::Init() {
    engine::PrefStore& store = engine::Prefs();
    if (!store.HasKey(prefkeys::Key_VideoUsage)) {
        // The seeded text is read back below like any other, so a first run and later runs take
        // the same path.
        store.SetString(prefkeys::Key_VideoUsage, GetVideoUsageStr());
    }
    const std::string text = store.GetString(prefkeys::Key_VideoUsage, "{}");
    if (auto usage = ReadVideoUsage(text)) {
        videoUsage() = std::move(*usage);
        return;
    }
    // Tested before the copy is written, because the log line needs to know which of the two cases
    // applied.
    const bool kept = !store.HasKey(prefkeys::Key_VideoUsage_corrupt);
    if (kept) {
        store.SetString(prefkeys::Key_VideoUsage_corrupt, text);
    }
    engine::log::Error(std::string("Key_VideoUsage is not a readable video usage record; ") +
                       (kept ? "kept under " : "an earlier copy stays under ") +
                       std::string(prefkeys::Key_VideoUsage_corrupt) +
                       ", going on with an empty record");
    videoUsage().clear();
}

std::string WumblePersistenDataHelper::GetVideoUsageStr() {
    // Starts as an explicit object so that an empty map still gives a text that ReadVideoUsage
    // accepts.
    Json tree = Json::object();
    for (const auto& [placement, counts] : videoUsage()) {
        Json inner = Json::object();
        for (const auto& [name, count] : counts) {
            inner[name] = count;
        }
        tree[placement] = std::move(inner);
    }
    return engine::json::DumpJson(tree);
}

void WumblePersistenDataHelper::ResetLevel() {
    // Visits just the placements already in the map and leaves their other counts alone:
    // {"a":{"lv":3,"n":5}} becomes {"a":{"lv":0,"n":5}}.
    for (auto& [placement, counts] : videoUsage()) {
        counts["lv"] = 0;
    }
}

}  // namespace wumble
