#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/android/android_side.hpp"

namespace wumble {

// The one front through which every analytics and attribution event leaves the game, towards
// the Android side (platform::Android()). Main thread only. No call reports failure to its
// caller; a failing Android call is the Android side's concern.
class UsageAnalytics {
  public:
    using Value = platform::AndroidValue;
    using Map = platform::AndroidMap;

    // Base data keys that Record(path, values) adds, in this order.
    static constexpr std::string_view kMaxBuildingLevel = "max_building_level";
    static constexpr std::string_view kPlayerLevel = "player_level";
    static constexpr std::string_view kCurrency = "currency";
    // Logged (with the reason) when base data cannot be added; nothing is sent then.
    static constexpr std::string_view kRecordFailed = "Usage Record Method Failed!";

    // Names an event without sending anything.
    static void Record(std::string_view path);
    // The analytics event without parameters.
    static void RecordEvent(std::string_view eventName);
    // The analytics event with `dic` as its parameters (nested maps stay nested).
    static void RecordEvent(std::string_view eventName, const Map& dic);
    // `values` with the base data (the board's city, its level, the ledger's coins) appended,
    // then RecordEvent. Nothing is sent while the level progress or the coin ledger does not
    // exist yet, nor when `values` already holds a base key (logged).
    static void Record(std::string_view path, Map values);
    // Record(path, {{"value", value}}) with base data.
    static void Record(std::string_view path, std::string_view value);
    static void Record(std::string_view path, const char* value) {
        Record(path, std::string_view(value));
    }
    // RecordEvent(path, {{"value", decimal text of value}}) without base data.
    static void Record(std::string_view path, std::int32_t value);
    // The attribution event of a milestone token.
    static void AdjustRecord(std::string_view eventId);
    // Ad revenue for the attribution service. The value travels as its invariant decimal text
    // and is read back as a double on the Android side.
    static void AdjustRecordAdRevenue(double value, std::string_view network,
                                      std::string_view adUnit);
};

}  // namespace wumble
