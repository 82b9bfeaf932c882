#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace wumble {

// The per-placement video-usage record: a map from text to a map from text to integer, kept in
// memory for the whole run and stored under "Key_VideoUsage" as its JSON text ("{}" when empty).
class WumblePersistenDataHelper {
  public:
    using VideoUsage = std::map<std::string, std::map<std::string, std::int32_t>>;

    // Runs once when the game scene starts: stores the JSON of the current map when the key is
    // absent, then reads the stored text into the map. A stored text that is not an object of
    // objects of 32-bit integers is logged, copied to "Key_VideoUsage_corrupt" (a copy already
    // there is kept), left in place, and the run goes on with an empty map.
    static void Init();

    // The map as compact JSON text.
    [[nodiscard]] static std::string GetVideoUsageStr();

    // Sets the inner member "lv" to 0 in every inner map, adding it where absent. In memory only.
    static void ResetLevel();

    [[nodiscard]] static VideoUsage& videoUsage();
};

}  // namespace wumble
