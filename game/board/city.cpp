#include "game/board/city.hpp"

namespace wumble {

namespace detail = engine::json::detail;
using engine::json::Json;

City::City() {
    ClearSlots();
}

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
        City copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void City::ClearSlots() {
    for (auto& slot : buildings) {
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
        slots.push_back(detail::Write(slot ? *slot : Building{}));
    }
    j["buildings"] = std::move(slots);
    detail::WriteField(j, "BuildingGot", city.BuildingGot);
}

void from_json(const Json& j, City& city) {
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

std::optional<City> CityFromJson(std::string_view text) {
    return engine::json::Parse<City>(text);
}

}  // namespace wumble
