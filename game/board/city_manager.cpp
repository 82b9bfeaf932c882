/*
 * Keeps city records loaded from the preference store and applies board changes, progress counters
 * and city switches to the current one. GetCity fills a cache of records from saved JSON, and
 * GetCurrentCity points currentCity_ at one of them, which the board methods then edit in place.
 * Most edits just set shouldSave_, and nothing reaches the store until Save runs, so currentCity_
 * and currentCityName_ must stay in step because Save pairs that record with that name.
 * spawnIdChange_ marks the cached spawn record as stale. Switching and rebuilding finish their
 * state changes before raising CityChange, so listeners see the new city.
 */
#include "game/board/city_manager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/boosts.hpp"
#include "game/services/city_switch.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "game/services/tasks.hpp"

namespace wumble {

namespace {

// Callers check the result for null before use, so that cities still load when the building table
// is absent.
const StaticTable<BuildingSData>* BuildingTable() {
    return WumbleStaticDataManager::Instance().getDict<BuildingSData>();
}

// Organic unless the Android side marked the player as campaign-attributed.
bool IsOrganicUser() {
    return engine::Prefs().GetInt(prefkeys::KEY_NON_ORGANIC_CAMPAINUSER, 0) == 0;
}

// The stop time stored under "LAST_STOP_TIME" + city, in UTC milliseconds; now when absent or
// unreadable.
std::int64_t LastStopTimeMs(std::string_view city) {
    // Falling back to now makes the absence about zero seconds, so a missing or unreadable stop
    // time earns no offline time. The text parsed here is the one currentCityName(value) writes
    // with FormatLocal when the player leaves a city.
    const engine::Clock& clock = engine::Clock::Instance();
    const std::int64_t now = clock.NowUtcMilliseconds();
    const std::string text =
        engine::Prefs().GetString(prefkeys::NamePlusCity(prefkeys::LAST_STOP_TIME, city));
    if (text.empty()) {
        return now;
    }
    if (auto parsed = clock.ParseLocal(text)) {
        return *parsed;
    }
    engine::log::Warn(prefkeys::NamePlusCity(prefkeys::LAST_STOP_TIME, city) +
                      " is not a date-time: " + text);
    return now;
}

// Whole seconds from `fromMs` to now; 0 when `fromMs` lies in the future.
std::int64_t SecondsSince(std::int64_t fromMs) {
    const std::int64_t now = engine::Clock::Instance().NowUtcMilliseconds();
    // Integer division drops the partial second: 1999 ms gives 1. The lower bound covers a device
    // clock set back since the stored time.
    return std::max<std::int64_t>(0, (now - fromMs) / 1000);
}

// Narrows by saturating instead of wrapping, so a very long absence stays a large positive number
// of seconds.
std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The sign is tested before callers cast the index to size_t, where a negative value would turn
// into a huge one.
bool InBoard(std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(kCitySlotCount);
}

}  // namespace

CityManager::CityManager()
    : videoComplete_(EventManager::Instance().Connect(
          EventDefine::ADVideoComplete,
          EventHandler::Bind<&CityManager::OnADVideoComplete>(*this))) {
    Init();
}

CityManager::~CityManager() = default;

void CityManager::Init() {
    // inited_ is set as the last step below, so GetIncrease answers 0 until a current city exists.
    if (inited_) {
        return;
    }
    defaultCityName_ = std::string(kCityNames[0]);
    currentCityName_ = PersistenDataHelper::GetString(prefkeys::CURRENT_CITY, defaultCityName_);
    if (currentCityName_.empty()) {
        currentCityName_ = defaultCityName_;
    }
    // Needs currentCityName_ to be settled first, since both the lookup and later saves use it.
    GetCurrentCity();
    // Once the key exists this loop is skipped on later starts. The setter keeps the larger value,
    // so the seed ends as the highest `discover` among the named cities; a brand-new city
    // contributes 1.
    if (!engine::Prefs().HasKey(prefkeys::ALL_CITY_MAX_LEVEL)) {
        for (std::string_view name : kCityNames) {
            AllCityMaxLevel(GetCity(name).discover);
        }
    }
    inited_ = true;
}

// Makes the record named by currentCityName_ current and refreshes the values derived from it.
// Called at start and after each switch, always after the name has been set.
void CityManager::GetCurrentCity() {
    currentCity_ = &GetCity(currentCityName_);
    const auto* table = BuildingTable();
    // Stays 0 when the table is absent or empty, and 0 is the id of an empty slot.
    defaultId_ = 0;
    if (table != nullptr && !table->Keys().empty()) {
        defaultId_ = *std::min_element(table->Keys().begin(), table->Keys().end());
    }
    // The loaded mark is replaced by the highest unpacked level now on the board, or 0 without
    // one. With a saved mark of 9 and a best unpacked piece of 7, the next merge to 8 counts as a
    // new discovery. currentCity_ must already be set, because the scan reads it.
    currentCity_->discoverRebuild = GetMaxBuildingLevel();
}

// Returns the cached record, or builds one from the stored text: no text gives a new city,
// readable text is parsed and clamped, and unreadable text is backed up and replaced by a new
// city. The map holds unique_ptrs, so the returned reference and currentCity_ stay valid while
// other cities are added.
City& CityManager::GetCity(std::string_view name) {
    if (auto found = cityDict_.find(name); found != cityDict_.end()) {
        return *found->second;
    }
    engine::PrefStore& store = engine::Prefs();
    const std::string key = prefkeys::CityPlusName(name, prefkeys::CURRENT_CITY_DATA);
    const std::string text = store.GetString(key);
    auto city = std::make_unique<City>();
    // A damaged save is kept for the player, once: a later damage never replaces it.
    const std::string backup = prefkeys::CityPlusName(name, prefkeys::CURRENT_CITY_DATA_BAK);
    // Stores the original text under the backup key if that key is free, and returns the phrase
    // for the log message. It must run before a later Save overwrites the damaged text under the
    // main key.
    const auto keepText = [&]() -> std::string {
        const bool kept = !store.HasKey(backup);
        if (kept) {
            store.SetString(backup, text);
        }
        return kept ? "kept under " + backup : "an earlier copy stays under " + backup;
    };
    engine::json::ParseReport report;
    if (text.empty()) {
        *city = GetNewCity(name);
    } else if (auto parsed = CityFromJson(text, &report)) {
        *city = std::move(*parsed);
        const auto* table = BuildingTable();
        std::vector<std::string> fields = report.wrongKindPaths;
        // The report can count more wrong fields than it lists paths for; the ellipsis tells the
        // log reader that the list is cut short.
        if (report.wrongKindFields > fields.size()) {
            fields.push_back("…");
        }
        // Without a table every id is accepted; otherwise a failed table load would empty the
        // whole board.
        const std::vector<std::string> clamped = ClampToRanges(*city, [table](std::int32_t id) {
            return table == nullptr || table->Find(id) != nullptr;
        });
        if (!fields.empty() || !clamped.empty()) {
            std::string names;
            for (const auto& list : {fields, clamped}) {
                for (const std::string& field : list) {
                    names += (names.empty() ? "" : ", ") + field;
                }
            }
            const std::string where = keepText();
            engine::log::Warn(key + ": fields of the wrong kind or out of range (" + names +
                              "); the text is " + where +
                              ", and they take their initial or nearest allowed values");
        }
    } else {
        const std::string where = keepText();
        engine::log::Error(key + " is not a readable city; " + where + ", starting a new city");
        *city = GetNewCity(name);
    }
    // Runs for parsed and new cities alike, so that levels up to BUILDING_GOT_SIZE have an entry
    // for GotBuilding to count in.
    if (auto old = GrowBuildingGot(*city)) {
        engine::log::Info("UpgradeBuildingGotSize, now=" + std::to_string(*old) +
                          ", new=" + std::to_string(BUILDING_GOT_SIZE));
    }
    City& result = *city;
    cityDict_.emplace(std::string(name), std::move(city));
    store.SetInt(prefkeys::NamePlusCity(prefkeys::IS_CITY_PURCHASED, currentCityName_), 1);
    return result;
}

City CityManager::GetNewCity(std::string_view name) {
    City city;
    // The first named city starts with a different guide building from the others. Both starting
    // slots get the same id, so once unpacked they can form a pair if their record is upgradable.
    const std::int32_t guideId = name == kCityNames[0] ? 10001 : 20001;
    city.buildings[1] = std::make_shared<Building>(guideId, false, ChestType::normal);
    city.buildings[2] = std::make_shared<Building>(guideId, false, ChestType::normal);
    return city;
}

// Only the current city is written; other cached cities were saved when they were left. Without
// `force` and with no pending change it returns at once, so it is cheap to call often.
void CityManager::Save(bool force) {
    if (!shouldSave_ && !force) {
        return;
    }
    if (currentCity_ != nullptr) {
        engine::Prefs().SetString(
            prefkeys::CityPlusName(currentCityName_, prefkeys::CURRENT_CITY_DATA),
            CityToJson(*currentCity_));
    }
    shouldSave_ = false;
}

void CityManager::currentCityName(std::string_view value) {
    if (value.empty() || value == currentCityName_) {
        return;
    }
    engine::PrefStore& store = engine::Prefs();
    const engine::Clock& clock = engine::Clock::Instance();
    // Must come before currentCityName_ changes, because Save builds its key from that name. The
    // stop time and free slot count below also describe the city being left, so they too are
    // recorded before the switch.
    Save(true);
    store.SetString(prefkeys::NamePlusCity(prefkeys::LAST_STOP_TIME, currentCityName_),
                    clock.FormatLocal(clock.NowUtcMilliseconds()));
    store.SetInt(
        prefkeys::NamePlusCity(prefkeys::FREE_ITEM_SLOT_BEFORE_CITY_CHANGE, currentCityName_),
        MergeManager::instance != nullptr ? MergeManager::instance->GetFreeItemSlotCount() : 0);

    store.SetString(prefkeys::CURRENT_CITY, value);
    currentCityName_ = std::string(value);
    GetCurrentCity();

    ChangeCityTimeArgs args;
    // Time away from the city being entered, measured from its own stop time. A city without a
    // recorded stop gives about 0.
    args.seconds = ClampToInt32(SecondsSince(LastStopTimeMs(currentCityName_)));
    // The spawn record belongs to the old city: listeners of the change must not see it.
    spawnIdChange_ = true;
    EventManager::Instance().DispatchEvent(EventDefine::CityChange, this, &args);
}

bool CityManager::isCityPurchased(std::string_view name) const {
    return engine::Prefs().GetInt(prefkeys::NamePlusCity(prefkeys::IS_CITY_PURCHASED, name), 0) ==
           1;
}

std::int32_t CityManager::AllCityMaxLevel() const {
    return engine::Prefs().GetInt(prefkeys::ALL_CITY_MAX_LEVEL, 0);
}

void CityManager::AllCityMaxLevel(std::int32_t value) {
    // The stored value reads as 0 when absent, so even a first value of 0 is written and creates
    // the key that Init looks for.
    if (value >= AllCityMaxLevel()) {
        engine::Prefs().SetInt(prefkeys::ALL_CITY_MAX_LEVEL, value);
    }
}

std::int32_t CityManager::getFreeSlotCountBeforeCityChange(std::string_view name) const {
    // −1 means the city has never been left, which differs from 0, a board that was full when the
    // player left.
    return engine::Prefs().GetInt(
        prefkeys::NamePlusCity(prefkeys::FREE_ITEM_SLOT_BEFORE_CITY_CHANGE, name), -1);
}

// Tells whether a city the player left would by now have produced enough boxes to fill the slots
// that were free then. The current city never shows the dot.
bool CityManager::shouldShowRedDot(std::string_view name) const {
    if (Service<Experiments>::Get().IsCitySwitchExp() &&
        !Service<CitySwitch>::Get().CanSwitchCity()) {
        return false;
    }
    if (name == currentCityName_) {
        return false;
    }
    const std::int64_t seconds = SecondsSince(LastStopTimeMs(name));
    const std::int32_t slots = getFreeSlotCountBeforeCityChange(name);
    if (slots == -1) {
        return false;
    }
    const float interval =
        HouseSpawner::instance != nullptr ? HouseSpawner::instance->timeToSpawnNewChest : 0.0f;
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // intervals; the division below needs a positive value.
    if (!(interval > 0.0f)) {
        return false;
    }
    // Clamped before the conversion so that a long absence cannot overflow the count.
    const double boxes = std::floor(static_cast<double>(seconds) / static_cast<double>(interval));
    const double clamped =
        std::min(boxes, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    // With an interval of 10 and 95 seconds away, 9 boxes have come due: the dot shows for 9 free
    // slots but not for 10.
    return static_cast<std::int32_t>(clamped) >= slots;
}

void CityManager::SetBuilding(std::int32_t index, std::shared_ptr<Building> building) {
    if (!InBoard(index)) {
        return;
    }
    // A null argument becomes an empty Building, because the board scans dereference slots without
    // a null check.
    currentCity_->buildings[static_cast<std::size_t>(index)] =
        building ? std::move(building) : std::make_shared<Building>();
    shouldSave_ = true;
}

void CityManager::MoveBuilding(std::int32_t from, std::int32_t to) {
    // Equal indexes must be refused: the steps below would otherwise replace the piece with an
    // empty one.
    if (from < 0 || from == to || !InBoard(from) || !InBoard(to)) {
        return;
    }
    auto& slots = currentCity_->buildings;
    slots[static_cast<std::size_t>(to)] = std::move(slots[static_cast<std::size_t>(from)]);
    // The move leaves a null pointer behind, so the source slot needs a fresh empty Building.
    // Whatever stood in `to` is dropped from the city.
    slots[static_cast<std::size_t>(from)] = std::make_shared<Building>();
    shouldSave_ = true;
}

void CityManager::SwapBuilding(std::int32_t from, std::int32_t to) {
    if (from < 0 || from == to || !InBoard(from) || !InBoard(to)) {
        return;
    }
    auto& slots = currentCity_->buildings;
    std::swap(slots[static_cast<std::size_t>(from)], slots[static_cast<std::size_t>(to)]);
    shouldSave_ = true;
}

// Updates counters only; the slots themselves are changed through SetBuilding and the other board
// methods. Merge(5) adds one to mergeCount and one to BuildingGot[4].
void CityManager::Merge(std::int32_t finalLevel) {
    currentCity_->mergeCount += 1;
    GotBuilding(finalLevel);
    shouldSave_ = true;
}

// Keeps two marks: `discover` survives a rebuild, while `discoverRebuild` starts again. With marks
// 12 and 4, reaching level 5 leaves the first alone, raises the second to 5 and answers true.
bool CityManager::BuildingLevelUp(const BuildingSData& building, std::int32_t level) {
    City& city = *currentCity_;
    if (city.discover < level) {
        city.discover = level;
        AllCityMaxLevel(level);
        shouldSave_ = true;
    }
    if (city.discoverRebuild >= level) {
        return false;
    }
    // Raised before the events so that their listeners read the new mark.
    city.discoverRebuild = level;
    MergeDiscoverArgs args;
    args.building = &building;
    EventManager& events = EventManager::Instance();
    if (IsOrganicUser()) {
        events.DispatchEvent(EventDefine::MergeDiscover, this, &args);
    }
    events.DispatchEvent(EventDefine::MergeRebuildDiscover, this, &args);
    shouldSave_ = true;
    return true;
}

void CityManager::OpenChest(const Building& building, bool isInitBox) {
    City& city = *currentCity_;
    // An initial normal box changes no counter, and other types such as puzzle are not counted
    // either. In the counted case GetExp supplies the level for GotBuilding.
    if (building.type == ChestType::normal && !isInitBox) {
        city.openNormal += 1;
        GotBuilding(building.GetExp());
    } else if (building.type == ChestType::mystery || building.type == ChestType::free) {
        city.openMystery += 1;
    }
    shouldSave_ = true;
}

void CityManager::GotBuilding(std::int32_t level) {
    auto& got = currentCity_->BuildingGot;
    // Levels outside the table are ignored: with 50 entries, level 50 goes to entry 49 and level
    // 51 is not counted.
    if (level >= 1 && static_cast<std::size_t>(level) <= got.size()) {
        got[static_cast<std::size_t>(level - 1)] += 1;
    }
}

void CityManager::BuyBuilding() {
    currentCity_->buyCount += 1;
    shouldSave_ = true;
    EventManager::Instance().DispatchEvent(EventDefine::BuyHouse, this, nullptr);
}

void CityManager::SetLevel(std::int32_t level) {
    City& city = *currentCity_;
    city.level = level;
    // Lowering the level never lowers maxLevel: SetLevel(3) with a maximum of 7 leaves 7.
    city.maxLevel = std::max(city.maxLevel, level);
    shouldSave_ = true;
}

void CityManager::AddExp(std::int64_t exp) {
    // Stops at the int64 limit, since signed overflow would be undefined behaviour.
    currentCity_->exp = SaturatingAdd(currentCity_->exp, exp);
    shouldSave_ = true;
}

void CityManager::SetSpawnLevel(std::int32_t level) {
    currentCity_->spawnLevel = level;
    shouldSave_ = true;
    // Listeners of the change read the spawn record: it must be recomputed for them.
    spawnIdChange_ = true;
    EventManager::Instance().DispatchEvent(EventDefine::SpawnLevelChange, this, nullptr);
}

void CityManager::Rebuild() {
    City& city = *currentCity_;
    // From 1, the first merge to level 2 counts as a discovery again. `discover` is left out of
    // the reset on purpose of keeping the all-time mark, and rebuildCount goes up instead of being
    // cleared.
    city.discoverRebuild = 1;
    city.spawnLevel = 1;
    city.exp = 0;
    city.tapTap = 0;
    city.openNormal = 0;
    city.openMystery = 0;
    city.watchVideoCount = 0;
    city.buyCount = 0;
    city.mergeCount = 0;
    city.level = 1;
    city.maxLevel = 1;
    city.rebuildCount += 1;
    city.ClearSlots();
    std::fill(city.BuildingGot.begin(), city.BuildingGot.end(), 0);
    spawnIdChange_ = true;

    Service<CoinLedger>::Get().ResetCoins();
    // Forced, so that the reset board reaches the store with the other keys the rebuild resets.
    Save(true);
    Service<Shop>::Get().Rebuild();
    Service<Boosts>::Get().ResetBuffWhenRebuild();
    if (LevelProgress::instance != nullptr) {
        LevelProgress::instance->ResetADLevelWhenRebuild();
    }
    Tasks& tasks = Service<Tasks>::Get();
    tasks.ResetAchi();
    tasks.ResetQuest();
    tasks.ResetTaskWhenRebuild();

    ChangeCityTimeArgs args;
    // The city itself does not change here, so listeners get a fixed 20 rather than a measured
    // absence.
    args.seconds = 20;
    EventManager::Instance().DispatchEvent(EventDefine::CityChange, this, &args);
}

std::int64_t CityManager::GetIncrease() const {
    if (!inited_) {
        return 0;
    }
    std::vector<std::int64_t> productions;
    productions.reserve(kCitySlotCount);
    for (const auto& slot : currentCity_->buildings) {
        // Packed pieces earn nothing, and a piece whose id has no record is skipped.
        if (slot->IsEmpty() || !slot->isUnpacked) {
            continue;
        }
        if (const BuildingSData* record = slot->staticData()) {
            productions.push_back(GetProduction(*record));
        }
    }
    return SumIncrease(productions);
}

std::int64_t CityManager::SumIncrease(const std::vector<std::int64_t>& productions) {
    std::int64_t sum = 0;
    for (const std::int64_t production : productions) {
        // Each piece is truncated before summing, so the order matters: two pieces producing 4
        // give 1.6 each, hence 1 + 1 = 2, not 3.
        const float perSecond = static_cast<float>(production) / 2.5f;
        sum = SaturatingAdd(sum, SaturatingToInt64(perSecond));
    }
    return sum;
}

std::int32_t CityManager::GetMaxBuildingLevel() const {
    std::int32_t highest = 0;
    for (const auto& slot : currentCity_->buildings) {
        // Packed buildings are left out, so a high-level box does not raise the mark until it is
        // opened.
        if (!slot->IsEmpty() && slot->isUnpacked) {
            highest = std::max(highest, slot->GetExp());
        }
    }
    return highest;
}

std::shared_ptr<Building> CityManager::GetDefaultBuilding() const {
    // Uses the id found at the last GetCurrentCity call; a table loaded later has no effect until
    // the next switch.
    return std::make_shared<Building>(defaultId_, false, ChestType::normal);
}

// Answers from a cache that a city switch, SetSpawnLevel or Rebuild marks as stale. New code that
// changes the spawn level or city must set spawnIdChange_ too, or the old record keeps being
// returned.
const BuildingSData* CityManager::GetDefaultSpawnStaticData() {
    if (!spawnIdChange_) {
        return defaultSpawnBuilding_;
    }
    const auto* table = BuildingTable();
    if (table == nullptr) {
        // Returns with the flag still set, so the next call tries the table again. A search that
        // finds no record, by contrast, is remembered as null.
        return nullptr;
    }
    defaultSpawnBuilding_ = nullptr;
    for (const BuildingSData* record : table->Rows()) {
        if (record->group == currentCityName_ && record->level == currentCity_->spawnLevel) {
            defaultSpawnBuilding_ = record;
            break;
        }
    }
    spawnIdChange_ = false;
    return defaultSpawnBuilding_;
}

// Allows one puzzle piece on the board at a time; packed and unpacked ones both block another.
bool CityManager::CanSpwanPuzzle() const {
    return std::none_of(currentCity_->buildings.begin(), currentCity_->buildings.end(),
                        [](const std::shared_ptr<Building>& slot) {
                            return !slot->IsEmpty() && slot->type == ChestType::puzzle;
                        });
}

std::int32_t CityManager::GetMaxMysterySpawnLevel() const {
    // Three levels below the current mark but at least 3: a mark of 5 gives 3, a mark of 10 gives
    // 7.
    return std::max(currentCity_->discoverRebuild - 3, 3);
}

std::int32_t CityManager::GetMaxMysteryLevel() const {
    const std::int32_t discovered = currentCity_->discoverRebuild;
    // Under strategy 0 the cap steps back at 12: a mark of 11 gives 11, while 12 gives 9. Other
    // strategies use the mark itself.
    if (Service<Experiments>::Get().GetGiftBoxStrategy() == 0 && discovered >= 12) {
        return discovered - 3;
    }
    return discovered;
}

std::array<std::int32_t, 2> CityManager::FindSameTwoBuildingIndex() const {
    const auto& slots = currentCity_->buildings;
    for (std::size_t a = 0; a < kCitySlotCount; ++a) {
        const Building& first = *slots[a];
        if (first.IsEmpty() || !first.isUnpacked) {
            continue;
        }
        const BuildingSData* record = first.staticData();
        // Buildings whose `upgrade` is 0 are passed over, so a matching pair of them is not
        // offered.
        if (record == nullptr || record->upgrade == 0) {
            continue;
        }
        for (std::size_t b = a + 1; b < kCitySlotCount; ++b) {
            const Building& second = *slots[b];
            // No empty check is needed: `first` is not empty, so an equal id rules out an empty
            // slot. With equal pieces in slots 4, 7 and 9 the answer is {4, 7}.
            if (second.isUnpacked && second.id == first.id) {
                return {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)};
            }
        }
    }
    return {-1, -1};
}

void CityManager::OnADVideoComplete(void* /*sender*/, const EventArgs* /*args*/) {
    // The view is credited to whichever city is current when the advert completes.
    currentCity_->watchVideoCount += 1;
    shouldSave_ = true;
    PersistenDataHelper::AddInt(prefkeys::video_level, 1, 1);
}

namespace {
// Not owned: whoever sets it must keep the manager alive until it is replaced or cleared.
CityManager* g_boardCity = nullptr;
}  // namespace

CityManager& BoardCity() {
    // While an override is set, Instance() is not called, so the process-wide manager is not
    // created from here.
    return g_boardCity != nullptr ? *g_boardCity : CityManager::Instance();
}

// Passing null returns the board to the process-wide manager.
void UseBoardCity(CityManager* manager) {
    g_boardCity = manager;
}

}  // namespace wumble
