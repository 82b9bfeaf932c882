#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json/json.hpp"
#include "game/board/building.hpp"

namespace wumble {

// Slots of the board.
inline constexpr std::size_t kCitySlotCount = 25;
// Entries of City::BuildingGot: entry L−1 counts buildings of level L obtained.
inline constexpr std::size_t BUILDING_GOT_SIZE = 50;

// The saved state of one city. Its JSON is one object with the fields below in this order.
// Every slot holds a Building (an empty one has id 0); slots are shared with the board pieces.
struct City {
    std::int64_t exp = 0;  // experience since the last rebuild
    std::int32_t discover = 1;
    std::int32_t discoverRebuild = 1;
    float timeOfDiscoverUp = 0.0f;  // minutes
    std::int32_t level = 1;
    std::int32_t maxLevel = 1;
    float timeOfLevelUp = 0.0f;  // minutes
    std::int32_t buyCount = 0;
    std::int32_t mergeCount = 0;
    std::int32_t tapTap = 0;
    std::int32_t openNormal = 0;
    std::int32_t openMystery = 0;
    std::int32_t watchVideoCount = 0;
    std::int32_t spawnLevel = 1;
    std::int32_t rebuildCount = 0;
    std::array<std::shared_ptr<Building>, kCitySlotCount> buildings;
    std::vector<std::int32_t> BuildingGot = std::vector<std::int32_t>(BUILDING_GOT_SIZE, 0);

    // 25 empty slots and 50 zero counts.
    City();
    // A deep copy: the copy's slots are new Building objects.
    City(const City& other);
    City& operator=(const City& other);
    City(City&&) noexcept = default;
    City& operator=(City&&) noexcept = default;
    ~City() = default;

    // Empties every slot (new empty Building objects).
    void ClearSlots();
};

std::true_type WumbleRecordTag(const City*);
// Writes the fields in order; every slot as {id, isUnpacked, type}.
void to_json(engine::json::Json& j, const City& city);
// Reads tolerantly: missing fields keep their values, fields of the wrong kind too; `buildings`
// takes the first 25 entries and a missing, null or non-object entry is an empty slot;
// `BuildingGot` is taken as stored (GrowBuildingGot pads it).
void from_json(const engine::json::Json& j, City& city);

// The highest player level a saved city may hold. From level 55 on every level needs more than
// two billion experience, so no player gets near it; a larger stored level is an edited or
// damaged save, clamped to this so that nothing loops or overflows over it.
inline constexpr std::int32_t kMaxPlayerLevel = 9999;

// Clamps every field of a city read from its saved text to its range: `exp`, the minutes and
// the counters at least 0 (`BuildingGot` entries too); `level` and `maxLevel` from 1 to
// kMaxPlayerLevel; `discover` and `spawnLevel` from 1, `discoverRebuild` from 0, each at most
// BUILDING_GOT_SIZE (the top of the creature ladder); a slot's `type` a ChestType member
// (else normal); a slot's `id` 0 or one that `isBuildingId` accepts (else the slot is empty;
// pass nothing to keep every id). Answers the name of each field it changed, in field order
// ("level", "buildings[3].id").
std::vector<std::string> ClampToRanges(City& city,
                                       const std::function<bool(std::int32_t)>& isBuildingId = {});

// Pads BuildingGot with zeros to BUILDING_GOT_SIZE; answers the old length when it grew.
std::optional<std::size_t> GrowBuildingGot(City& city);

// The city as its saved JSON text.
[[nodiscard]] std::string CityToJson(const City& city);
// A city from its saved text; none when the text is not a JSON object. `report`, when given,
// names the fields whose kind was wrong (they keep their initial values).
[[nodiscard]] std::optional<City> CityFromJson(std::string_view text,
                                               engine::json::ParseReport* report = nullptr);

}  // namespace wumble
