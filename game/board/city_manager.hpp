#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/board/building.hpp"
#include "game/board/city.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/singleton.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// Owns the city records: loads a city from the preference store on first use, keeps the current
// city in memory, applies every board change to it and writes it back as one JSON text under
// city name + "CURRENT_CITY_DATA". Main thread only.
class CityManager : public TSingleton<CityManager> {
    friend class TSingleton<CityManager>;

  public:
    enum class CityName : std::int32_t { Shanghai = 0 };
    // Names of the enumeration's members, in order.
    static constexpr std::array<std::string_view, 1> kCityNames = {"Shanghai"};

    ~CityManager();
    CityManager(const CityManager&) = delete;
    CityManager& operator=(const CityManager&) = delete;

    // Runs once (from the constructor): reads the current city name, loads that city and, on the
    // first start, seeds "ALL_CITY_MAX_LEVEL" from every city.
    void Init();
    // Writes the current city when a change is pending or `force` is set.
    void Save(bool force);

    [[nodiscard]] const std::string& currentCityName() const { return currentCityName_; }
    // Switches the city: saves the current one, notes its stop time and free slots, loads the
    // new one and raises "City::CityChange". An empty or the current name is ignored.
    void currentCityName(std::string_view value);
    void ChangeCity(std::string_view name) { currentCityName(name); }
    [[nodiscard]] City& currentCity() { return *currentCity_; }
    [[nodiscard]] const City& currentCity() const { return *currentCity_; }
    // The loaded record of `name`, loading (or making) it on first use.
    City& GetCity(std::string_view name);
    City& GetDefaultCity() { return GetCity(defaultCityName_); }
    // A new city: the initial values, and packed level-1 guide buildings in slots 1 and 2.
    [[nodiscard]] static City GetNewCity(std::string_view name);

    [[nodiscard]] bool isCityPurchased(std::string_view name) const;
    [[nodiscard]] std::int32_t AllCityMaxLevel() const;
    // Stores `value` unless it is lower than the stored one.
    void AllCityMaxLevel(std::int32_t value);
    [[nodiscard]] std::int32_t getFreeSlotCountBeforeCityChange(std::string_view name) const;
    [[nodiscard]] bool shouldShowRedDot(std::string_view name) const;

    // Board changes; each marks the city for saving when it applies.
    // An absent building empties the slot. Out-of-range indexes are ignored.
    void SetBuilding(std::int32_t index, std::shared_ptr<Building> building);
    void MoveBuilding(std::int32_t from, std::int32_t to);
    void SwapBuilding(std::int32_t from, std::int32_t to);
    void Merge(std::int32_t finalLevel);
    // After a merge to `level`: raises the discovery marks; answers true (and raises
    // "Merge::RebuildDiscover", and "Merge::Discover" for organic players) when the level is new
    // since the last rebuild.
    bool BuildingLevelUp(const BuildingSData& building, std::int32_t level);
    void OpenChest(const Building& building, bool isInitBox);
    // Counts one building of `level` obtained; does not mark for saving by itself.
    void GotBuilding(std::int32_t level);
    void BuyBuilding();
    void SetLevel(std::int32_t level);
    void AddExp(std::int64_t exp);
    void SetSpawnLevel(std::int32_t level);
    // Restarts the current city from level 1 (its highest discovery stays).
    void Rebuild();

    [[nodiscard]] std::int64_t GetExp() const { return currentCity_->exp; }
    // Coins per second of the unpacked pieces, saturating at the int64 maximum; 0 before Init.
    [[nodiscard]] std::int64_t GetIncrease() const;
    // The income per second of pieces with these productions: each trunc(production / 2.5) in
    // single precision, summed with saturation at the int64 maximum.
    [[nodiscard]] static std::int64_t SumIncrease(const std::vector<std::int64_t>& productions);
    // The highest level among unpacked buildings on the board; 0 when there is none.
    [[nodiscard]] std::int32_t GetMaxBuildingLevel() const;
    // A new packed normal building of the smallest id of the table.
    [[nodiscard]] std::shared_ptr<Building> GetDefaultBuilding() const;
    // The first building record of the current city at the spawn level; none when the table has
    // none.
    [[nodiscard]] const BuildingSData* GetDefaultSpawnStaticData();
    [[nodiscard]] bool CanSpwanPuzzle() const;
    [[nodiscard]] std::int32_t GetMaxMysterySpawnLevel() const;
    [[nodiscard]] std::int32_t GetMaxMysteryLevel() const;
    // [a, b]: a the lowest slot of an unpacked, upgradable building with an equal unpacked one in
    // a higher slot, b the lowest such higher slot; b is −1 when no pair exists.
    [[nodiscard]] std::array<std::int32_t, 2> FindSameTwoBuildingIndex() const;

    void OnADVideoComplete(void* sender, const EventArgs* args);

    [[nodiscard]] bool inited() const { return inited_; }
    [[nodiscard]] bool shouldSave() const { return shouldSave_; }
    [[nodiscard]] std::int32_t defaultId() const { return defaultId_; }
    [[nodiscard]] const std::string& defaultCityName() const { return defaultCityName_; }

  protected:
    // Made through Instance(); tests make their own to start from a clean store.
    CityManager();

  private:
    void GetCurrentCity();

    bool inited_ = false;
    std::string currentCityName_;
    bool spawnIdChange_ = true;
    const BuildingSData* defaultSpawnBuilding_ = nullptr;
    City* currentCity_ = nullptr;
    std::map<std::string, std::unique_ptr<City>, std::less<>> cityDict_;
    bool shouldSave_ = false;
    std::int32_t defaultId_ = 0;
    std::string defaultCityName_;
    EventConnection videoComplete_;
};

// The city manager the board works on: the process's one unless a test set another.
[[nodiscard]] CityManager& BoardCity();
void UseBoardCity(CityManager* manager);

}  // namespace wumble
