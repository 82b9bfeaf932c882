#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "game/core/singleton.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// One saved shop entry, as the record under city + "Shop" holds it. Only buyTimes, id, adUnlock
// and unlocked carry values; the other fields are written empty or 0 and ignored when read.
struct ShopItemData {
    std::int32_t buyTimes = 0;
    std::int32_t id = 0;
    std::string name;
    std::int32_t level = 0;
    std::string image;
    std::string city;
    bool adUnlock = false;
    bool unlocked = false;
};
WUMBLE_RECORD(ShopItemData, buyTimes, id, name, level, image, city, adUnlock, unlocked)

struct ShopItemListModel {
    std::vector<ShopItemData> shopItemDataList;
};
WUMBLE_RECORD(ShopItemListModel, shopItemDataList)

// The purchase state of one building record: coin purchases so far and whether a video unlocked
// its level. Prices rise with each coin purchase.
class ShopItem {
  public:
    std::int32_t id = 0;
    std::int32_t buyTimes = 0;
    bool adUnlock = false;
    bool unlocked = false;  // nothing sets it; kept as saved

    ShopItem() = default;
    explicit ShopItem(const BuildingSData& record) : id(record.id), staticData_(&record) {}

    // The building record (looked up by id once); nullptr when the table has no such id.
    [[nodiscard]] const BuildingSData* staticData() const;
    [[nodiscard]] std::int32_t level() const;
    // The base price of the record's level; 0 without a record.
    [[nodiscard]] std::int64_t getStartPrice() const;
    // The price of the next coin purchase: PriceAfter(getStartPrice(), buyTimes). Asked every
    // frame by the quick-buy and the shop rows, so it is worked out again only when buyTimes or
    // the record changed.
    [[nodiscard]] std::int64_t getPrice() const;

    // The price after `buyTimes` coin purchases of a level whose base price is `basePrice`: the
    // base price for 0, else e^(0.2 × (buyTimes − 1)) × basePrice in single precision, truncated
    // toward zero and saturating (a negative count prices as 0 purchases).
    [[nodiscard]] static std::int64_t PriceAfter(std::int64_t basePrice, std::int32_t buyTimes);

  private:
    mutable const BuildingSData* staticData_ = nullptr;
    // The last price worked out, and the record and purchase count it is for.
    mutable const BuildingSData* pricedRecord_ = nullptr;
    mutable std::int32_t pricedBuyTimes_ = 0;
    mutable std::int64_t price_ = 0;
};

// The shop's purchase state of every city, kept as one list per city in the order of the
// building table (so the item of level L sits at L − 1), saved per city as JSON under city +
// "Shop". Also the time of the next free gift box per city. Main thread only.
class ShopManager : public TSingleton<ShopManager> {
    friend class TSingleton<ShopManager>;

  public:
    // Seconds between two free gift boxes.
    static constexpr std::int64_t kGiftIntervalSeconds = 2 * 60 * 60;
    // Ticks (100 ns) from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    std::map<std::string, std::vector<ShopItem>, std::less<>> houseDict;
    std::vector<std::string> Citys;

    // Builds the state at start: the saved records once "ShopInited" is set, else fresh lists,
    // saved at once. Safe to call again (reads the store anew).
    void Init();
    // Fresh items (no purchases) for every record of the building table.
    void LoadFromCsv();
    // Fresh items, then each city's saved record over them. A saved record that cannot be read
    // counts as absent (logged, its text kept under city + "Shop_corrupt").
    void LoadFromJson();
    // Writes every city's record.
    void SaveToJson();
    // Every city's purchase counts and unlocks back to none, saved.
    void Rebuild();

    // The current city's list (empty when the table has no rows for it).
    [[nodiscard]] std::vector<ShopItem>& CurrentItems();
    // The current city's item of `level`, clamped into the list; nullptr for an empty list.
    [[nodiscard]] ShopItem* ItemOfLevel(std::int32_t level);

    // When the current city's free gift box is ready, in UTC milliseconds. Stored as local
    // date-time ticks under "ShopNextGiftTime" + city; absent or unreadable (logged) counts as
    // now, and now is written.
    [[nodiscard]] std::int64_t ShopNextGiftTime();
    void ShopNextGiftTime(std::int64_t utcMs);
    // The badge of the shop: the city's discoverRebuild > 4 and the gift ready.
    [[nodiscard]] bool shouldDisplayRedDot();

    // Local date-time ticks of an instant, and back; nullopt for a text that is not a whole
    // number of ticks within years 1..9999.
    [[nodiscard]] static std::string TicksText(std::int64_t utcMs);
    [[nodiscard]] static std::optional<std::int64_t> ParseTicks(std::string_view text);

  private:
    ShopManager() = default;

    // tempNextGiftTime, for the city it was read for.
    std::string giftCity_;
    std::int64_t tempNextGiftTime_ = 0;
};

}  // namespace wumble
