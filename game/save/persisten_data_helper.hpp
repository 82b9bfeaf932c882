#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace wumble {

// Typed reads and writes of the process's preference store (engine::Prefs()).
//
// The getters store their default when the key is absent, so that after any getter the key
// exists: a later existence test by another feature sees it. A key that holds a value of another
// kind is left alone and answers the default. Every setter writes through at once.
class PersistenDataHelper {
  public:
    // AddInt's default that means "create nothing when absent".
    static constexpr std::int32_t kNoCreate = std::numeric_limits<std::int32_t>::min();

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // True when the stored integer is 1; an absent key first gets the default as 1 or 0.
    static bool GetBool(std::string_view key, bool defaultValue = false);

    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void SetBool(std::string_view key, bool value);

    // Present: stores the stored value plus `number` (saturating at the int32 range instead of
    // wrapping) and answers true. Absent: stores `defaultValue` — the added number is not applied
    // on creation — unless it is kNoCreate, and answers false.
    static bool AddInt(std::string_view key, std::int32_t number, std::int32_t defaultValue = 0);
};

}  // namespace wumble
