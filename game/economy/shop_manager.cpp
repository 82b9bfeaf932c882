/*
 * Keeps shop progress as in-memory lists built from the building table, with saved counts and
 * flags laid over them by id. Init picks between the saved state and a first start, and both paths
 * go through LoadFromCsv, so the table decides which items exist and in what order. Changes made
 * to items stay in memory until SaveToJson writes them. The price and the gift time are cached,
 * each beside the values it was derived from, and are worked out again when those differ. Gift
 * times are UTC milliseconds in memory and local ticks in the store, converted by TicksText and
 * ParseTicks.
 */
#include "game/economy/shop_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/saturating.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

namespace {

// Init tests only whether the stored text is empty, so the word itself carries no meaning.
constexpr std::string_view kTrue = "true";
constexpr std::string_view kCorruptSuffix = "_corrupt";
// Ticks of 9999-12-31 23:59:59.9999999, the last instant a stored date-time may name.
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
constexpr std::int64_t kTicksPerMs = 10'000;

// The city comes first in this key but last in the gift key. Changing either order would orphan
// existing saves.
std::string ShopKey(std::string_view city) {
    return prefkeys::CityPlusName(city, prefkeys::Shop);
}

std::string GiftKey(std::string_view city) {
    return prefkeys::NamePlusCity(prefkeys::ShopNextGiftTime, city);
}

// C++ division truncates toward zero, which is wrong for times before 1970. For -1500 / 1000 it
// gives -1, and the correction makes it -2, leaving a remainder of 500 rather than -500.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// The cached pointer is checked against id because id is public and may be reassigned. A failed
// lookup is not remembered, so an unknown id searches the table on each call.
const BuildingSData* ShopItem::staticData() const {
    if (staticData_ == nullptr || staticData_->id != id) {
        const auto* table = WumbleStaticDataManager::Instance().getDict<BuildingSData>();
        staticData_ = table != nullptr ? table->Find(id) : nullptr;
    }
    return staticData_;
}

std::int32_t ShopItem::level() const {
    const BuildingSData* record = staticData();
    return record != nullptr ? record->level : 0;
}

std::int64_t ShopItem::getStartPrice() const {
    const BuildingSData* record = staticData();
    return record != nullptr ? GetBasePrice(*record) : 0;
}

// buyTimes is a public field written directly, by LoadFromJson for one, so the cache compares
// values instead of relying on being told. The initial cache, no record and 0 purchases at price
// 0, is already a correct entry.
std::int64_t ShopItem::getPrice() const {
    const BuildingSData* record = staticData();
    if (record != pricedRecord_ || buyTimes != pricedBuyTimes_) {
        price_ = PriceAfter(record != nullptr ? GetBasePrice(*record) : 0, buyTimes);
        pricedRecord_ = record;
        pricedBuyTimes_ = buyTimes;
    }
    return price_;
}

// With a base price of 100, the price is 100 after 0 purchases and still 100 after the first,
// since the exponent is then 0. After 2 it is 122 and after 6 it is 271.
std::int64_t ShopItem::PriceAfter(std::int64_t basePrice, std::int32_t buyTimes) {
    if (buyTimes <= 0) {
        return basePrice;
    }
    const float exponent = 0.2f * static_cast<float>(buyTimes - 1);
    // A single-precision exp: evaluated wider, then rounded to float once.
    const auto factor = static_cast<float>(std::exp(static_cast<double>(exponent)));
    return SaturatingToInt64(factor * static_cast<float>(basePrice));
}

void ShopManager::Init() {
    Citys.assign(CityManager::kCityNames.begin(), CityManager::kCityNames.end());
    // Forgets the cached gift time, so the next request reads the store again.
    giftCity_.clear();
    if (!engine::Prefs().GetString(prefkeys::ShopInited).empty()) {
        LoadFromJson();
        return;
    }
    LoadFromCsv();
    // The lists are saved before the flag is set. If the run stops in between, the next start
    // simply builds fresh lists again instead of expecting records that were never written.
    SaveToJson();
    engine::Prefs().SetString(prefkeys::ShopInited, kTrue);
}

void ShopManager::LoadFromCsv() {
    // Clearing destroys the items, so pointers and references obtained from ItemOfLevel or
    // CurrentItems dangle after any load or Rebuild.
    houseDict.clear();
    const auto* table = WumbleStaticDataManager::Instance().getDict<BuildingSData>();
    if (table == nullptr) {
        engine::log::Error("ShopManager: no building table; the shop is empty");
        return;
    }
    for (const BuildingSData* record : table->Rows()) {
        // Row order becomes list order, and ItemOfLevel finds items by position. Each city's rows
        // must therefore run from level 1 upward without gaps.
        houseDict[record->group].emplace_back(*record);
    }
}

void ShopManager::LoadFromJson() {
    // Starting from fresh items means a building missing from the save keeps its defaults, while a
    // saved id no longer in the table is dropped.
    LoadFromCsv();
    engine::PrefStore& store = engine::Prefs();
    for (const std::string& city : Citys) {
        const std::string key = ShopKey(city);
        const std::string text = store.GetString(key);
        if (text.empty()) {
            continue;
        }
        const std::optional<ShopItemListModel> model = engine::json::Parse<ShopItemListModel>(text);
        if (!model) {
            engine::log::Error("ShopManager: the shop record of " + city +
                               " cannot be read; counted as absent and kept under " + key +
                               std::string(kCorruptSuffix));
            const std::string backup = key + std::string(kCorruptSuffix);
            // Only the first unreadable text is kept; a later one does not replace it. The
            // original key is left alone here and is overwritten by the next SaveToJson.
            if (!store.HasKey(backup)) {
                store.SetString(backup, text);
            }
            continue;
        }
        // The pointers refer into model, which outlives this map. If an id appears twice, the
        // later entry wins.
        std::map<std::int32_t, const ShopItemData*> saved;
        for (const ShopItemData& data : model->shopItemDataList) {
            saved[data.id] = &data;
        }
        const auto list = houseDict.find(city);
        if (list == houseDict.end()) {
            continue;
        }
        for (ShopItem& item : list->second) {
            const auto found = saved.find(item.id);
            if (found == saved.end()) {
                continue;
            }
            // A negative saved count is raised to 0, so later purchases count up from a valid
            // start.
            item.buyTimes = std::max(found->second->buyTimes, 0);
            item.adUnlock = found->second->adUnlock;
            item.unlocked = found->second->unlocked;
        }
    }
}

void ShopManager::SaveToJson() {
    engine::PrefStore& store = engine::Prefs();
    engine::PrefTransaction together(store);
    for (const std::string& city : Citys) {
        // A city without a list still gets a record, holding an empty list.
        ShopItemListModel model;
        if (const auto list = houseDict.find(city); list != houseDict.end()) {
            model.shopItemDataList.reserve(list->second.size());
            for (const ShopItem& item : list->second) {
                const BuildingSData* record = item.staticData();
                // An item whose id no longer resolves, or resolves to another city's building, is
                // left out of this city's record.
                if (record == nullptr || record->group != city) {
                    continue;
                }
                ShopItemData data;
                data.buyTimes = item.buyTimes;
                data.id = item.id;
                data.adUnlock = item.adUnlock;
                data.unlocked = item.unlocked;
                model.shopItemDataList.push_back(std::move(data));
            }
        }
        store.SetString(ShopKey(city), engine::json::Dump(model));
    }
}

// Gift times and the inited flag are untouched, so the next start loads these emptied records.
void ShopManager::Rebuild() {
    LoadFromCsv();
    SaveToJson();
}

// Indexing the map inserts an empty list for a city that has none, so callers always get a valid
// reference and need to test only for emptiness.
std::vector<ShopItem>& ShopManager::CurrentItems() {
    return houseDict[BoardCity().currentCityName()];
}

ShopItem* ShopManager::ItemOfLevel(std::int32_t level) {
    std::vector<ShopItem>& items = CurrentItems();
    // This test must come first, because clamping to the range 1 to 0 is undefined. In a list of
    // 30, level 0 gives the first item and level 35 the last.
    if (items.empty()) {
        return nullptr;
    }
    const auto last = static_cast<std::int32_t>(items.size());
    return &items[static_cast<std::size_t>(std::clamp(level, 1, last) - 1)];
}

std::int64_t ShopManager::ShopNextGiftTime() {
    const std::string& city = BoardCity().currentCityName();
    // The cache holds one city's time, so switching city makes the next call read the store.
    if (giftCity_ == city) {
        return tempNextGiftTime_;
    }
    const engine::Clock& clock = engine::Clock::Instance();
    const std::string key = GiftKey(city);
    const std::string text = engine::Prefs().GetString(key);
    std::optional<std::int64_t> stored = text.empty() ? std::nullopt : ParseTicks(text);
    if (!text.empty() && !stored) {
        engine::log::Warn(key + " is not a time: \"" + text + "\"; the gift is ready now");
    }
    if (!stored) {
        // Writing the time back fixes it. Otherwise each new start would take a later "now" as the
        // ready time.
        stored = clock.NowUtcMilliseconds();
        engine::Prefs().SetString(key, TicksText(*stored));
    }
    giftCity_ = city;
    tempNextGiftTime_ = *stored;
    return tempNextGiftTime_;
}

// Store and cache change together; with the store alone, the getter would go on returning the old
// time for this city.
void ShopManager::ShopNextGiftTime(std::int64_t utcMs) {
    const std::string& city = BoardCity().currentCityName();
    engine::Prefs().SetString(GiftKey(city), TicksText(utcMs));
    giftCity_ = city;
    tempNextGiftTime_ = utcMs;
}

// The level test comes first, so for a city at 4 or below this call neither reads nor creates a
// gift time.
bool ShopManager::shouldDisplayRedDot() {
    return BoardCity().currentCity().discoverRebuild > 4 &&
           ShopNextGiftTime() < engine::Clock::Instance().NowUtcMilliseconds();
}

// The offset is the one in force at utcMs itself, not at the present moment. For utcMs 0 at an
// offset of 3600 seconds, localMs is 3,600,000 and the text is 621356004000000000.
std::string ShopManager::TicksText(std::int64_t utcMs) {
    const engine::Clock& clock = engine::Clock::Instance();
    const std::int64_t localMs =
        SaturatingAdd(utcMs, std::int64_t{clock.source().UtcOffsetSeconds(utcMs)} * 1000);
    return std::to_string(SaturatingAdd(kUnixEpochTicks, SaturatingMul(localMs, kTicksPerMs)));
}

std::optional<std::int64_t> ShopManager::ParseTicks(std::string_view text) {
    std::int64_t ticks = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, ticks);
    // The number must fill the whole text, so trailing characters are refused, as are leading
    // blanks and values too large for 64 bits.
    if (error != std::errc{} || stop != end || ticks < 0 || ticks > kMaxTicks) {
        return std::nullopt;
    }
    // Ticks finer than a millisecond are dropped, rounding down. The calendar conversion works in
    // whole seconds, so the milliseconds are split off and added back after it; flooring keeps
    // that part within 0 to 999 before 1970 too.
    const std::int64_t localMs = FloorDiv(ticks - kUnixEpochTicks, kTicksPerMs);
    const std::int64_t localSeconds = FloorDiv(localMs, 1000);
    const engine::Clock& clock = engine::Clock::Instance();
    return clock.FromLocal(engine::CivilFromSeconds(localSeconds)) +
           (localMs - localSeconds * 1000);
}

}  // namespace wumble
