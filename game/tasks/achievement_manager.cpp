/*
 * Turns the achievement table into one current card per kind for the current city, and pays out
 * claims. UseTable filters the rows once into rows_ and the parallel types_; WalkCurrent then
 * combines them with the stored claim flags, and both the card list and the red dot are built on
 * that walk. The flags themselves are not cached, only their key texts, so a claim stored by
 * AchievementGet changes the result of the next walk. Progress is read from the city's counters at
 * each call.
 */
#include "game/tasks/achievement_manager.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/city.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/saturating.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"
#include "game/ui/router_manager.hpp"

namespace wumble {

namespace {

// GotBuilding1 to GotBuilding20 have consecutive values, so their level is computed by
// subtraction. A later kind needs an entry in kLaterGotLevels, and kLastNamed must name the
// highest member or ParseAchievementType will not reach it.
constexpr std::int32_t kLastNamed = static_cast<std::int32_t>(AchievementType::GotBuilding50);
constexpr std::int32_t kFirstGot = static_cast<std::int32_t>(AchievementType::GotBuilding1);
constexpr std::int32_t kLastGotInRow = static_cast<std::int32_t>(AchievementType::GotBuilding20);

// The creature levels of the GotBuilding kinds past GotBuilding20.
constexpr std::array<std::pair<AchievementType, std::int32_t>, 4> kLaterGotLevels = {{
    {AchievementType::GotBuilding30, 30},
    {AchievementType::GotBuilding35, 35},
    {AchievementType::GotBuilding42, 42},
    {AchievementType::GotBuilding50, 50},
}};

// Indexed by enum value: entry 7 is "OpenMystery" because OpenMystery = 7. Reordering one side
// alone makes table rows parse as the wrong kind.
constexpr std::array<std::string_view, 9> kLeadingNames = {
    "None",   "Discover",   "Level",       "BuyCount", "MergeCount",
    "TapTap", "OpenNormal", "OpenMystery", "WatchADs",
};

// Why a row cannot be used, or empty when it can.
std::string RowFault(const AchievementSData& row, const std::set<std::string>& endedTypes) {
    if (!ParseAchievementType(row.type)) {
        return "its type \"" + row.type + "\" names no achievement kind";
    }
    if (endedTypes.count(row.type) != 0) {
        return "the rows of " + row.type + " ended further up";
    }
    if (row.rewardType != AchievementManager::kCoinReward &&
        row.rewardType != AchievementManager::kSpawnLevelReward) {
        return "its reward type " + std::to_string(row.rewardType) + " is neither 1 nor 2";
    }
    // Coin rows skip this check, so a coin row with a reward of 0 or less is kept and simply pays
    // 0 through CoinReward.
    if (row.rewardType == AchievementManager::kSpawnLevelReward &&
        (row.reward < 1 || row.reward > static_cast<std::int32_t>(BUILDING_GOT_SIZE))) {
        return "its spawn level " + std::to_string(row.reward) + " is no creature level";
    }
    return {};
}

}  // namespace

std::optional<AchievementType> ParseAchievementType(std::string_view name) {
    for (std::size_t i = 0; i < kLeadingNames.size(); ++i) {
        if (name == kLeadingNames[i]) {
            return static_cast<AchievementType>(i);
        }
    }
    // Compares with generated names, so only levels that have an enum member match:
    // "GotBuilding30" is accepted, "GotBuilding21" is not.
    for (std::int32_t value = kFirstGot; value <= kLastNamed; ++value) {
        if (name == AchievementTypeName(static_cast<AchievementType>(value))) {
            return static_cast<AchievementType>(value);
        }
    }
    return std::nullopt;
}

std::string AchievementTypeName(AchievementType type) {
    const auto value = static_cast<std::int32_t>(type);
    if (value >= 0 && value < static_cast<std::int32_t>(kLeadingNames.size())) {
        return std::string(kLeadingNames[static_cast<std::size_t>(value)]);
    }
    const std::int32_t level = GotBuildingLevel(type);
    return level > 0 ? "GotBuilding" + std::to_string(level) : "None";
}

std::int32_t GotBuildingLevel(AchievementType type) {
    const auto value = static_cast<std::int32_t>(type);
    // GotBuilding7 has the value 15, and 15 - 9 + 1 gives 7. The formula must stop at
    // GotBuilding20 (28), since GotBuilding30 has the value 29 and would come out as 21.
    if (value >= kFirstGot && value <= kLastGotInRow) {
        return value - kFirstGot + 1;
    }
    for (const auto& [kind, level] : kLaterGotLevels) {
        if (kind == type) {
            return level;
        }
    }
    return 0;
}

AchievementManager::AchievementManager() {
    // A missing table leaves rows_ empty: the card list is then empty and the red dot stays off.
    if (const auto* table = WumbleStaticDataManager::Instance().getDict<AchievementSData>()) {
        UseTable(table->Rows());
    } else {
        engine::log::Error("找不到表：AchievementSData");
    }
}

// Keeps pointers to the given rows, not copies, so the rows must live as long as the manager uses
// them.
void AchievementManager::UseTable(const std::vector<const AchievementSData*>& table) {
    rows_.clear();
    types_.clear();
    // The cached keys have to go as well: ClaimKeyOf compares only the city and the row count, so
    // a new table of the same length would otherwise be read under the old ids.
    claimKeys_.clear();
    keysCity_.clear();
    std::set<std::string> endedTypes;
    std::string currentType;
    for (const AchievementSData* row : table) {
        const std::string fault = RowFault(*row, endedTypes);
        if (!fault.empty()) {
            engine::log::Warn("CSV/achievement: the row of achievement " + std::to_string(row->id) +
                              " is left out: " + fault);
            continue;
        }
        // A kind ends when an accepted row of another kind follows it. In Level, Level, BuyCount,
        // Level the last row is left out, but a rejected row between two Level rows does not end
        // Level, because it never gets this far.
        if (row->type != currentType) {
            if (!currentType.empty()) {
                endedTypes.insert(currentType);
            }
            currentType = row->type;
        }
        rows_.push_back(row);
        // The optional holds a value here, since RowFault has turned away names that do not parse.
        // rows_ and types_ must grow together, as WalkCurrent uses one index for both.
        types_.push_back(*ParseAchievementType(row->type));
    }
}

const AchievementSData* AchievementManager::Row(std::int32_t id) const {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [id](const AchievementSData* row) { return row->id == id; });
    return it == rows_.end() ? nullptr : *it;
}

// Must give the same text as ClaimKeyOf: claims are written under this key, and WalkCurrent reads
// them under the other.
std::string AchievementManager::ClaimKey(std::int32_t id) {
    return BoardCity().currentCityName() + std::string(prefkeys::kAchievementInfix) +
           std::to_string(id);
}

bool AchievementManager::IsClaimed(std::int32_t id) {
    return engine::Prefs().GetInt(ClaimKey(id), 0) == 1;
}

const std::string& AchievementManager::ClaimKeyOf(std::size_t index) const {
    const std::string& city = BoardCity().currentCityName();
    // Rebuilds every key when the city has changed or UseTable has emptied the cache. A returned
    // reference is good only until the next rebuild.
    if (keysCity_ != city || claimKeys_.size() != rows_.size()) {
        keysCity_ = city;
        claimKeys_.clear();
        for (const AchievementSData* row : rows_) {
            claimKeys_.push_back(city + std::string(prefkeys::kAchievementInfix) +
                                 std::to_string(row->id));
        }
    }
    return claimKeys_[index];
}

// Remembers just the last kind visited, which is enough because UseTable keeps a kind's rows
// together. With tiers 1, 2 and 3 and only tier 1 claimed, tier 1 is skipped, tier 2 is visited,
// and tier 3 is passed over as the same kind.
template <class Visit>
void AchievementManager::WalkCurrent(Visit&& visit) const {
    AchievementType lastType = AchievementType::None;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (types_[i] == lastType) {
            continue;
        }
        const AchievementSData* row = rows_[i];
        const bool claimed = engine::Prefs().GetInt(ClaimKeyOf(i), 0) == 1;
        // A next of 0 marks the end of a kind's tiers, so that tier is visited even when claimed.
        if (claimed && row->next != 0) {
            continue;
        }
        if (!visit(Achievement{row->id, claimed, row, types_[i]})) {
            return;
        }
        // Set only after a visit; setting it for a skipped claimed tier would hide the rest of its
        // kind.
        lastType = types_[i];
    }
}

std::vector<Achievement> AchievementManager::GetCurrentAchiList() const {
    std::vector<Achievement> list;
    WalkCurrent([&list](const Achievement& card) {
        list.push_back(card);
        return true;
    });
    return list;
}

std::int32_t AchievementManager::GetAchiProgressByType(AchievementType type) {
    const City& city = BoardCity().currentCity();
    switch (type) {
        case AchievementType::Discover:
            return city.discoverRebuild;
        case AchievementType::Level:
            return city.maxLevel;
        case AchievementType::BuyCount:
            return city.buyCount;
        // Both kinds read the same counter, so they differ only in their table rows.
        case AchievementType::MergeCount:
        case AchievementType::TapTap:
            return city.mergeCount;
        case AchievementType::OpenNormal:
            return city.openNormal;
        case AchievementType::OpenMystery:
            return city.openMystery;
        case AchievementType::WatchADs:
            return city.watchVideoCount;
        default:
            break;
    }
    const std::int32_t level = GotBuildingLevel(type);
    // Levels count from 1 and BuildingGot from 0, so level 7 reads index 6. A level past the end
    // of the list counts as no progress.
    if (level <= 0 || static_cast<std::size_t>(level) > city.BuildingGot.size()) {
        return 0;
    }
    return city.BuildingGot[static_cast<std::size_t>(level - 1)];
}

std::int64_t AchievementManager::CoinReward(const AchievementSData& row, std::int64_t coinBase) {
    if (row.rewardType != kCoinReward || row.reward <= 0 || coinBase <= 0) {
        return 0;
    }
    // A reward of 5 on a base of 100 pays 5 × 100 × 2 = 1000. Each product saturates by itself, so
    // neither step can wrap around.
    return SaturatingMul(SaturatingMul(row.reward, coinBase), 2);
}

bool AchievementManager::AchievementGet(Achievement& achievement, std::int64_t coinBase) {
    // Asks the stored claim rather than isGet, so an outdated copy of the card is not paid a
    // second time.
    if (achievement.row == nullptr || IsClaimed(achievement.id)) {
        return false;
    }
    // Stored before the payout, so code that runs during the payout and asks for the current list
    // already finds this tier claimed.
    PersistenDataHelper::SetInt(ClaimKey(achievement.id), 1);
    const AchievementSData& row = *achievement.row;
    if (row.rewardType == kSpawnLevelReward) {
        BoardCity().SetSpawnLevel(row.reward);
    } else if (row.rewardType == kCoinReward) {
        const std::int64_t coins = CoinReward(row, coinBase);
        Service<CoinLedger>::Get().AddCoins(coins);
        if (!Service<Tutorial>::Get().isInTutorial() && CheckDoubleRewardShow()) {
            RouterManager::Open(RouterManager::ScreenIds::DoubleRewardUI,
                                ScreenArgs{.amount = coins, .kind = kDoubleRewardSource});
        }
    }
    achievement.isGet = true;
    return true;
}

bool AchievementManager::IsClaimable(const Achievement& achievement) {
    return achievement.row != nullptr && !achievement.isGet &&
           GetAchiProgressByType(achievement.type()) >= achievement.row->target;
}

bool AchievementManager::shouldDisplayRedDot() const {
    bool claimable = false;
    WalkCurrent([&claimable](const Achievement& card) {
        // The walk stops at the first claimable card, so the last value written is the answer;
        // without cards it stays false.
        claimable = IsClaimable(card);
        return !claimable;
    });
    return claimable;
}

void AchievementManager::ResetAchi() {
    // Only a finished kind really changes. With tiers 1 to 3 all claimed, tier 3 alone opens
    // again; a kind standing at an unclaimed tier 2 just gets 0 written over a key that was not
    // claimed.
    for (const Achievement& achievement : GetCurrentAchiList()) {
        PersistenDataHelper::SetInt(ClaimKey(achievement.id), 0);
    }
}

bool AchievementManager::CheckDoubleRewardShow() {
    const UserGroup group = Service<Experiments>::Get().GetUserGroup();
    return group != UserGroup::D && group != UserGroup::C;
}

std::int32_t AchievementManager::Priority(const Achievement& achievement) {
    const AchievementType type = achievement.type();
    // WatchADs has the value 8 and would sort before the GotBuilding kinds (9 to 32) without this
    // exception.
    return type == AchievementType::WatchADs ? kWatchADsPriority : static_cast<std::int32_t>(type);
}

}  // namespace wumble
