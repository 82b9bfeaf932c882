/*
 * Copies, saves, loads and repairs the record of one city. Slots hold shared Building objects, so
 * copying makes new ones, while loading and clearing put fresh objects in place of the old.
 * Reading JSON takes values as they come, without checking ranges; ClampToRanges is the separate
 * step that brings a city within its limits and names what it changed. GrowBuildingGot extends a
 * short BuildingGot list to its full length.
 */
#include "game/board/city.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace wumble {

namespace detail = engine::json::detail;
using engine::json::Json;

City::City() {
    ClearSlots();
}

// The buildings are cloned, since copying the pointers would let a change in one city show up in
// the other. An empty pointer in the source becomes an empty Building, so the copy has an object
// in every slot. The clones start with empty record caches. A new field of City must be added to
// this list by hand, or copies will lose it.
City::City(const City& other)
    : exp(other.exp),
      discover(other.discover),
      discoverRebuild(other.discoverRebuild),
      timeOfDiscoverUp(other.timeOfDiscoverUp),
      level(other.level),
      maxLevel(other.maxLevel),
      timeOfLevelUp(other.timeOfLevelUp),
      buyCount(other.buyCount),
      mergeCount(other.mergeCount),
      tapTap(other.tapTap),
      openNormal(other.openNormal),
      openMystery(other.openMystery),
      watchVideoCount(other.watchVideoCount),
      spawnLevel(other.spawnLevel),
      rebuildCount(other.rebuildCount),
      BuildingGot(other.BuildingGot) {
    for (std::size_t i = 0; i < kCitySlotCount; ++i) {
        const Building* source = other.buildings[i].get();
        buildings[i] =
            source ? std::make_shared<Building>(source->id, source->isUnpacked, source->type)
                   : std::make_shared<Building>();
    }
}

City& City::operator=(const City& other) {
    if (this != &other) {
        // The full copy is built before this city is touched, so an allocation failure leaves it
        // as it was.
        City copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void City::ClearSlots() {
    for (auto& slot : buildings) {
        // A new object for each slot, instead of blanking the old one: whoever still shares the
        // old Building keeps it unchanged.
        slot = std::make_shared<Building>();
    }
}

void to_json(Json& j, const City& city) {
    j = Json::object();
    detail::WriteField(j, "exp", city.exp);
    detail::WriteField(j, "discover", city.discover);
    detail::WriteField(j, "discoverRebuild", city.discoverRebuild);
    detail::WriteField(j, "timeOfDiscoverUp", city.timeOfDiscoverUp);
    detail::WriteField(j, "level", city.level);
    detail::WriteField(j, "maxLevel", city.maxLevel);
    detail::WriteField(j, "timeOfLevelUp", city.timeOfLevelUp);
    detail::WriteField(j, "buyCount", city.buyCount);
    detail::WriteField(j, "mergeCount", city.mergeCount);
    detail::WriteField(j, "tapTap", city.tapTap);
    detail::WriteField(j, "openNormal", city.openNormal);
    detail::WriteField(j, "openMystery", city.openMystery);
    detail::WriteField(j, "watchVideoCount", city.watchVideoCount);
    detail::WriteField(j, "spawnLevel", city.spawnLevel);
    detail::WriteField(j, "rebuildCount", city.rebuildCount);
    Json slots = Json::array();
    for (const auto& slot : city.buildings) {
        // A null slot is written as an empty building, not skipped, because the position in the
        // array is the slot index.
        slots.push_back(detail::Write(slot ? *slot : Building{}));
    }
    j["buildings"] = std::move(slots);
    detail::WriteField(j, "BuildingGot", city.BuildingGot);
}

void from_json(const Json& j, City& city) {
    // Anything but an object leaves the city with the values it already had.
    if (!j.is_object()) {
        return;
    }
    detail::ReadField(j, "exp", city.exp);
    detail::ReadField(j, "discover", city.discover);
    detail::ReadField(j, "discoverRebuild", city.discoverRebuild);
    detail::ReadField(j, "timeOfDiscoverUp", city.timeOfDiscoverUp);
    detail::ReadField(j, "level", city.level);
    detail::ReadField(j, "maxLevel", city.maxLevel);
    detail::ReadField(j, "timeOfLevelUp", city.timeOfLevelUp);
    detail::ReadField(j, "buyCount", city.buyCount);
    detail::ReadField(j, "mergeCount", city.mergeCount);
    detail::ReadField(j, "tapTap", city.tapTap);
    detail::ReadField(j, "openNormal", city.openNormal);
    detail::ReadField(j, "openMystery", city.openMystery);
    detail::ReadField(j, "watchVideoCount", city.watchVideoCount);
    detail::ReadField(j, "spawnLevel", city.spawnLevel);
    detail::ReadField(j, "rebuildCount", city.rebuildCount);
    if (const auto slots = j.find("buildings"); slots != j.end()) {
        detail::FieldScope scope("buildings");
        if (!slots->is_array()) {
            detail::ReportWrongKind();
        } else {
            // Runs over the slots and not over the array, so the size of the input does not
            // matter: with 3 entries, slots 0 to 2 are read and the rest become empty, and surplus
            // entries are ignored. An entry of the wrong kind is reported and the loop goes on.
            for (std::size_t i = 0; i < kCitySlotCount; ++i) {
                auto building = std::make_shared<Building>();
                if (i < slots->size() && !(*slots)[i].is_null()) {
                    detail::FieldScope entry(i);
                    if (!detail::Read((*slots)[i], *building)) {
                        detail::ReportWrongKind();
                    }
                }
                city.buildings[i] = std::move(building);
            }
        }
    }
    detail::ReadField(j, "BuildingGot", city.BuildingGot);
}

// Returns the index of the first added entry, or nothing if the list was long enough. A list of 10
// that grows keeps entries 0 to 9, gets zeros from 10 on, and the answer is 10.
std::optional<std::size_t> GrowBuildingGot(City& city) {
    const std::size_t old = city.BuildingGot.size();
    if (old >= BUILDING_GOT_SIZE) {
        return std::nullopt;
    }
    city.BuildingGot.resize(BUILDING_GOT_SIZE, 0);
    return old;
}

std::string CityToJson(const City& city) {
    return engine::json::Dump(city);
}

std::optional<City> CityFromJson(std::string_view text, engine::json::ParseReport* report) {
    return engine::json::Parse<City>(text, report);
}

// Repairs the city in place and returns the names of the changed fields; an empty list means
// nothing was altered. Each slot must hold a Building, as the pointers are dereferenced unchecked.
std::vector<std::string> ClampToRanges(City& city,
                                       const std::function<bool(std::int32_t)>& isBuildingId) {
    std::vector<std::string> changed;
    // The bounds are cast to the field's own type, so plain integer limits also work for wider
    // fields. A level of 0 becomes 1 and adds "level" to the list.
    const auto clamp = [&changed](const char* name, auto& value, auto low, auto high) {
        using T = std::remove_reference_t<decltype(value)>;
        const T clamped = std::clamp<T>(value, static_cast<T>(low), static_cast<T>(high));
        if (clamped != value) {
            value = clamped;
            changed.emplace_back(name);
        }
    };
    constexpr auto kCountMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kLadderTop = static_cast<std::int32_t>(BUILDING_GOT_SIZE);
    clamp("exp", city.exp, 0, std::numeric_limits<std::int64_t>::max());
    clamp("discover", city.discover, 1, kLadderTop);
    clamp("discoverRebuild", city.discoverRebuild, 0, kLadderTop);
    clamp("timeOfDiscoverUp", city.timeOfDiscoverUp, 0.0f, std::numeric_limits<float>::max());
    clamp("level", city.level, 1, kMaxPlayerLevel);
    clamp("maxLevel", city.maxLevel, 1, kMaxPlayerLevel);
    clamp("timeOfLevelUp", city.timeOfLevelUp, 0.0f, std::numeric_limits<float>::max());
    clamp("buyCount", city.buyCount, 0, kCountMax);
    clamp("mergeCount", city.mergeCount, 0, kCountMax);
    clamp("tapTap", city.tapTap, 0, kCountMax);
    clamp("openNormal", city.openNormal, 0, kCountMax);
    clamp("openMystery", city.openMystery, 0, kCountMax);
    clamp("watchVideoCount", city.watchVideoCount, 0, kCountMax);
    clamp("spawnLevel", city.spawnLevel, 1, kLadderTop);
    clamp("rebuildCount", city.rebuildCount, 0, kCountMax);
    for (std::size_t i = 0; i < kCitySlotCount; ++i) {
        Building& slot = *city.buildings[i];
        const std::string at = "buildings[" + std::to_string(i) + "]";
        // Without an isBuildingId function the ids are left unchecked. An unknown id empties the
        // whole slot, and the type check is skipped because a new Building already has a valid
        // type. The assignment keeps the same shared object, so its other holders see the slot
        // become empty.
        if (slot.id != 0 && isBuildingId && !isBuildingId(slot.id)) {
            slot = Building();
            changed.push_back(at + ".id");
            continue;
        }
        const auto type = static_cast<std::int32_t>(slot.type);
        // The type is stored as a plain integer, so a loaded value can lie outside the enum: 7 is
        // above puzzle (3) and becomes normal.
        if (type < static_cast<std::int32_t>(ChestType::normal) ||
            type > static_cast<std::int32_t>(ChestType::puzzle)) {
            slot.type = ChestType::normal;
            changed.push_back(at + ".type");
        }
    }
    for (std::size_t i = 0; i < city.BuildingGot.size(); ++i) {
        // Only negative counts are corrected; there is no upper limit here, and the length of the
        // list stays as it is.
        if (city.BuildingGot[i] < 0) {
            city.BuildingGot[i] = 0;
            changed.push_back("BuildingGot[" + std::to_string(i) + "]");
        }
    }
    return changed;
}

}  // namespace wumble
