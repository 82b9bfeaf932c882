/*
 * Keeps the player's cash balance and decides how much cash a merge pays. Awake loads and repairs
 * the stored state, and Start connects mergeHouse to the merge event. From there mergeHouseV3
 * draws an amount from one of two curves, limits it to what is left of a stored budget and pays it
 * through addCoinCount. Credit is the gate shared by both ways of adding cash, and it stores the
 * balance before the label, the events or the server sync use it. The cap and the day count are
 * checked again when the app resumes.
 */
#include "game/economy/coin_data_manager.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_house.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/core/time_utils.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/constant.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/account_sync.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

// A cash budget as stored; one that is not a number of 0 or more is logged and counts as spent.
float ReadBudget(std::string_view key) {
    const float budget = PersistenDataHelper::GetFloat(key, 0.0f);
    if (std::isfinite(budget) && budget >= 0.0f) {
        return budget;
    }
    engine::log::Error(std::string(key) + " is not a cash budget: " +
                       engine::format::PlainFloat(budget) + "; counted as 0");
    return 0.0f;
}

// ±1 % by a draw of 0..99.
float ApplyDraw(float d, std::int32_t draw) {
    // For d = 10, a draw of 49 gives 9.9 and a draw of 50 gives 10.1.
    return draw < 50 ? d - 0.01f * d : d + 0.01f * d;
}

}  // namespace

bool Approximately(float a, float b) {
    // The FLT_MIN term keeps the tolerance above zero, so two zeros count as equal under the
    // strict comparison below. Near 299 the tolerance is about 0.0003. A NaN on either side
    // compares as not equal.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_MIN * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float FirstBuildCash(std::int32_t level, std::int32_t draw, const MergeCashConstants& k) {
    // Level 2 gives ln(1) = 0, so with the default constants d is 11.7 × 1.03 = 12.051. The even
    // level raises it to about 13.26, and a draw of 50 or more to about 13.39. Level 1 would take
    // the logarithm of 0 and make the result infinite, so callers must keep to level 2 and up.
    float d = (k.aFirst - std::log(static_cast<float>(level - 1)) * k.bFirst) * k.xFirst;
    d = level % 2 == 0 ? d + 0.1f * d : d - 0.1f * d;
    return ApplyDraw(d, draw);
}

float NotFirstBuildCash(std::int32_t level, std::int32_t rewardCount, std::int32_t draw,
                        const MergeCashConstants& k) {
    // With the default constants, level 4 and a count of 1 give 2.3 × 0.9 = 2.07, then 1.863 for
    // the even level. The logarithm lowers the reward as the count grows, and from a count of
    // about 2136 the result is no longer positive.
    float d = (k.aNotFirst - std::log(static_cast<float>(rewardCount)) * k.bNotFirst) * k.xNotFirst;
    d = level % 2 == 0 ? d - 0.1f * d : d + 0.1f * d;
    return ApplyDraw(d, draw);
}

void CoinDataManager::Awake() {
    Instance = this;
    currentCoinCount = PersistenDataHelper::GetFloat(prefkeys::kPlayerUserCoinData, 0.0f);
    if (!std::isfinite(currentCoinCount) || currentCoinCount < 0.0f) {
        engine::log::Error("Cash balance is not a number of 0 or more: " +
                           engine::format::PlainFloat(currentCoinCount) + "; counted as 0");
        currentCoinCount = 0.0f;
        StoreBalance();
    }
    // Runs after the balance is read, because it compares the balance with the cap, and before the
    // clipping below, which needs currentMaxCoinValue.
    updateMaxCoinValue();
    updateDayIndex();
    if (currentCoinCount > currentMaxCoinValue &&
        !Approximately(currentCoinCount, currentMaxCoinValue)) {
        currentCoinCount = currentMaxCoinValue;
        StoreBalance();
    }
}

void CoinDataManager::Start() {
    if (coinText != nullptr) {
        coinText->text(StaticDataGetter::CurrencyConversionNoUint(currentCoinCount));
    }
    mergeHouse_ = EventManager::Instance().Connect(
        EventDefine::MergeHouse, EventHandler::Bind<&CoinDataManager::mergeHouse>(*this));
}

void CoinDataManager::OnDestroy() {
    // The handler is bound to this object, so the connection must end before the object does.
    mergeHouse_.Disconnect();
    // Another manager may already have put itself in Instance; only this object's own entry is
    // cleared.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void CoinDataManager::OnApplicationPause(bool paused) {
    if (!paused) {
        // The local date can change while the app is in the background, so the day is not counted
        // in Awake alone.
        updateMaxCoinValue();
        updateDayIndex();
    }
}

void CoinDataManager::StoreBalance() const {
    PersistenDataHelper::SetFloat(prefkeys::kPlayerUserCoinData, currentCoinCount);
}

float CoinDataManager::GetCurrentCoin() {
    if (currentCoinCount > currentMaxCoinValue &&
        !Approximately(currentCoinCount, currentMaxCoinValue)) {
        engine::log::Warn("Cash_Abnormal: balance " + engine::format::Fixed2(currentCoinCount) +
                          " above the cap, set to " + engine::format::Fixed2(currentMaxCoinValue));
        // Logging and recording come before the assignment below, so both carry the balance as it
        // was found.
        RecordAnalyticsEvent("Cash_Abnormal",
                             {{"user_id", AnalyticsUserId(AppUtility::getToken())},
                              {"cash_origin", engine::format::Fixed2(currentCoinCount)}});
        currentCoinCount = currentMaxCoinValue;
        StoreBalance();
    }
    return currentCoinCount;
}

bool CoinDataManager::Credit(float value) {
    if (!std::isfinite(value)) {
        engine::log::Error("Cash credit ignored: " + engine::format::PlainFloat(value));
        return false;
    }
    // Only the balance before the addition is tested against the cap; GetCurrentCoin brings down a
    // sum that lands above it.
    if (maxOrEqual(currentCoinCount, currentMaxCoinValue)) {
        return false;
    }
    // The floor of 0 matters for a negative value: 2 with a value of −5 becomes 0.
    currentCoinCount = std::max(currentCoinCount + value, 0.0f);
    StoreBalance();
    return true;
}

void CoinDataManager::addCoinCount(float value, bool openWindow, bool isFirstBuild,
                                   MergeHouse* house) {
    if (!Credit(value)) {
        return;
    }
    // A first discovery without a house has no building to announce, so it falls through to the
    // dialog when openWindow is set. args is a local, so a handler must not keep the pointer
    // beyond the dispatch.
    if (isFirstBuild && house != nullptr) {
        MergeDiscoverArgs args;
        args.building = house->staticData();
        args.cash = value;
        EventManager::Instance().DispatchEvent(EventDefine::MergeNewWumbleCash, this, &args);
    } else if (openWindow && gainGoldUI != nullptr) {
        gainGoldUI->OpenGainGoldUI(value);
    }
    if (coinText != nullptr) {
        coinText->text(StaticDataGetter::CurrencyConversionNoUint(currentCoinCount));
    }
    EventManager::Instance().DispatchEvent(EventDefine::AddUserCash, this, nullptr);
    syncDataToServer();
}

void CoinDataManager::addCoinDirectly(float value) {
    if (!Credit(value)) {
        return;
    }
    if (coinText != nullptr) {
        coinText->text(engine::format::Fixed2(currentCoinCount));
    }
    syncDataToServer();
}

void CoinDataManager::syncDataToServer() {
    Service<AccountSync>::Get().SyncUserData(currentCoinCount, currentMaxCoinValue);
}

bool CoinDataManager::hit100PercentRate(std::int32_t percentRate) {
    // The upper bound is exclusive, so r is 1 to 100 and a rate of 30 hits on 1 to 30. A rate of 0
    // or less cannot hit.
    const int r = engine::Random::Instance().Range(1, 101);
    return r <= std::min(percentRate, 100);
}

void CoinDataManager::mergeHouse(void* /*sender*/, const MergeHouseArg* arg) {
    if (Constant::IsOrganicCampainUser()) {
        return;
    }
    if (arg == nullptr || arg->house == nullptr) {
        engine::log::Warn("Merge::MergeHouse without a house: no merge cash");
        return;
    }
    // These six numbers equal the defaults of MergeCashConstants; change both together, or the
    // curves called without constants will differ from what a merge pays.
    mergeHouseV3(arg->house->buildingLevel(), arg->isDiscoverRebuild, arg->house, 11.7f, 2.554f,
                 1.03f, 2.3f, 0.3f, 0.9f);
}

void CoinDataManager::mergeHouseV3(std::int32_t level, bool isFirstBuild, MergeHouse* house,
                                   float aFirst, float bFirst, float xFirst, float aNotFirst,
                                   float bNotFirst, float xNotFirst) {
    const MergeCashConstants k{aFirst, bFirst, xFirst, aNotFirst, bNotFirst, xNotFirst};
    engine::Random& random = engine::Random::Instance();
    if (level < 2) {
        // A merge result is level 2 or more; anything else is a piece without a record.
        engine::log::Warn("Merge cash skipped for level " + std::to_string(level));
    } else if (isFirstBuild) {
        const float budget = ReadBudget(prefkeys::kFirstBuildStock130);
        float d = FirstBuildCash(level, random.Range(0, 100), k);
        // The curve falls with the level and can go below zero, so a low result is replaced by a
        // small random amount.
        if (d <= 0.15f) {
            d = random.Range(0.15f, 0.2f);
        }
        // The payment cannot exceed what is left: with d = 13 and a budget of 4, x is 4 and the
        // budget becomes 0. With nothing left, x is 0 and addCoinCount still runs, so the
        // discovery can still be announced.
        const float x = std::min(d, budget);
        addCoinCount(x, true, true, house);
        PersistenDataHelper::SetFloat(prefkeys::kFirstBuildStock130, budget - x);
    } else if (level >= 3) {
        const std::int32_t discoverRebuild = BoardCity().currentCity().discoverRebuild;
        // With discoverRebuild at 10, merges to level 5 and up qualify. The chance is tested last,
        // so a merge that does not qualify uses up no random number.
        if (discoverRebuild >= 7 && level >= discoverRebuild - 5 && hit100PercentRate(30)) {
            const float budget = ReadBudget(prefkeys::kNotFistBuildStock130);
            // A count below 1 cannot have been stored by the game; it would make the curve
            // unbounded.
            const std::int32_t count =
                std::max(PersistenDataHelper::GetInt(prefkeys::MERGE_REWARD_COIN_COUNT, 1), 1);
            float d = NotFirstBuildCash(level, count, random.Range(0, 100), k);
            if (d <= 0.0f) {
                d = random.Range(0.05f, 0.15f);
            }
            const float x = std::min(d, budget);
            // Unlike a first discovery, a zero payment is skipped here, so an empty budget opens
            // no dialog and does not advance the reward count.
            if (x > 0.0f && !Approximately(x, 0.0f)) {
                addCoinCount(x, true, false, house);
                PersistenDataHelper::SetFloat(prefkeys::kNotFistBuildStock130, budget - x);
                // Each paid reward raises the count that feeds the logarithm, which makes later
                // rewards smaller. At INT32_MAX the count stays put, as adding 1 would overflow.
                PersistenDataHelper::SetInt(prefkeys::MERGE_REWARD_COIN_COUNT,
                                            count == INT32_MAX ? count : count + 1);
            }
        }
    }
    // Both calls run for every merge that gets this far, whether or not it paid cash.
    Service<FortuneCreature>::Get().showExperienceFortuneDog(level, isFirstBuild);
    Service<FortuneCreature>::Get().generalFortuneDog();
}

void CoinDataManager::updateMaxCoinValue() {
    float cap = PersistenDataHelper::GetFloat(prefkeys::kUserLTMAXValue, 0.0f);
    // A NaN is not approximately equal to anything, so it too is replaced by kMaxCash.
    const bool capWrong = !(Approximately(cap, kMaxCash));  // below, above, or not a number
    const bool balanceAbove =
        currentCoinCount > kMaxCash && !Approximately(currentCoinCount, kMaxCash);
    if (capWrong || balanceAbove) {
        PersistenDataHelper::SetFloat(prefkeys::kUserLTMAXValue, kMaxCash);
        cap = kMaxCash;
    }
    currentMaxCoinValue = cap;
    // The flag lets the two budgets be filled once; without it each start or resume would refill
    // what merges have spent.
    if (PersistenDataHelper::GetInt(prefkeys::kHasInitCoinRangeStock, 0) != 1) {
        PersistenDataHelper::SetInt(prefkeys::kHasInitCoinRangeStock, 1);
        PersistenDataHelper::SetFloat(prefkeys::kFirstBuildStock130, kFirstBuildStock);
        PersistenDataHelper::SetFloat(prefkeys::kNotFistBuildStock130, kNotFirstBuildStock);
    }
}

float CoinDataManager::StoredDayTime(std::int64_t nowMs) {
    const engine::Clock& clock = engine::Clock::Instance();
    const engine::LocalDateTime today = clock.ToLocal(nowMs);
    // For times between 2^40 and 2^41 ms (late 2004 to 2039) neighbouring floats are 131072 ms
    // apart, so rounding can move the time by up to about 65 seconds. A time 30 seconds before
    // midnight can therefore land on the next day. That error is at most half a step, so one step
    // back is enough.
    float stored = static_cast<float>(nowMs);
    const engine::LocalDateTime seen = clock.ToLocal(SaturatingToInt64(stored));
    const std::int64_t shift = TimeUtils::DaysBetween(today, seen);
    if (shift > 0) {
        stored = std::nextafter(stored, 0.0f);
    } else if (shift < 0) {
        stored = std::nextafter(stored, FLT_MAX);
    }
    return stored;
}

void CoinDataManager::updateDayIndex() {
    const std::int32_t index = PersistenDataHelper::GetInt(prefkeys::kUserPlayDayIndex, 0);
    const float last = PersistenDataHelper::GetFloat(prefkeys::klastOpenAppDate, 0.0f);
    const bool countedToday =
        TimeUtils::IsToday(TimeUtils::GetDateTimeWithTS(SaturatingToInt64(last)));
    // The date is stored together with the index, so further calls on the same day change nothing.
    // A negative index is first raised to 0 and becomes 1.
    if (index <= 0 || !countedToday) {
        PersistenDataHelper::SetInt(prefkeys::kUserPlayDayIndex,
                                    index == INT32_MAX ? index : std::max(index, 0) + 1);
        PersistenDataHelper::SetFloat(prefkeys::klastOpenAppDate,
                                      StoredDayTime(TimeUtils::GetTimeStamp()));
    }
}

}  // namespace wumble
