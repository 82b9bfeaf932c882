/*
 * Counts daily task progress from game events, pays each task's reward once a day and tells the
 * home screen when something is waiting. Event handlers end in OnTaskIncrease, which raises a
 * stored counter and updates couldReward; GetReward writes a claim mark, pays and recomputes that
 * flag. Counters, claim marks and the last seen day are kept in the preferences under keys
 * containing the city name. Most entry points call IsDateChange first, which loads the task list
 * if needed and clears the counters and marks when the local day differs from the stored one.
 */
#include "game/tasks/task_manager.hpp"

#include <string>
#include <utility>
#include <variant>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_house.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"
#include "game/tasks/task_ui.hpp"
#include "game/ui/router_manager.hpp"

namespace wumble {

namespace {

// Indexed by the numeric value of TaskType, so the order must follow the enumeration. These texts
// are parts of stored keys; changing one makes the counts saved under it read as 0.
constexpr std::array<std::string_view, kTaskTypeCount> kCounterPrefixes = {
    "TASK_AD_COUNT",    "TASK_BUY_BUILDING", "TASK_MERGE_HOUSE",
    "TASK_OPEN_NORMAL", "TASK_OPEN_MYSTERY", "TASK_ACTIVE_DAILY",
    "TASK_TURNTABLE",   "TASK_MYSTERLVUP",   "TASK_BUYATSHOP"};

// The id is this number plus the type's value, so value 2 gives 10003. Types outside the
// enumeration get 0, which OnTaskIncrease takes as "do not record".
constexpr std::int32_t kFirstAnalyticsTaskId = 10001;

// The double-reward dialog's source for a daily task.
constexpr std::int32_t kDoubleRewardSourceTask = 1;

bool InEnumeration(TaskType type) {
    const auto value = static_cast<std::int32_t>(type);
    return value >= 0 && value < static_cast<std::int32_t>(kTaskTypeCount);
}

const std::string& CityName() {
    return BoardCity().currentCityName();
}

// The date is local, so the daily reset follows the player's own midnight.
std::string Today() {
    const engine::Clock& clock = engine::Clock::Instance();
    return clock.FormatLocalDate(clock.NowUtcMilliseconds());
}

// A stored whole number ≥ 0; absent reads 0; anything else reads 0 with a log line naming it.
std::int32_t ReadCount(const std::string& key) {
    const std::optional<engine::PrefValue> value = engine::Prefs().Get(key);
    if (!value) {
        return 0;
    }
    if (const auto* number = std::get_if<std::int32_t>(&*value);
        number != nullptr && *number >= 0) {
        return *number;
    }
    engine::log::Warn("daily task: unreadable value under " + key + " reads 0");
    return 0;
}

}  // namespace

std::optional<TaskType> ParseTaskType(std::string_view name) {
    // The position of the name becomes the enumeration value, so kTaskTypeNames must keep the
    // enumeration's order. The match is exact, including case.
    for (std::size_t i = 0; i < kTaskTypeNames.size(); ++i) {
        if (kTaskTypeNames[i] == name) {
            return static_cast<TaskType>(i);
        }
    }
    return std::nullopt;
}

std::string_view CounterKeyPrefix(TaskType type) {
    return InEnumeration(type) ? kCounterPrefixes[static_cast<std::size_t>(type)]
                               : std::string_view();
}

std::int32_t AnalyticsTaskId(TaskType type) {
    return InEnumeration(type) ? kFirstAnalyticsTaskId + static_cast<std::int32_t>(type) : 0;
}

TaskManager::TaskManager() {
    // Events can arrive before Init has run. OnTaskIncrease copes with that because its day check
    // loads the list first.
    EventManager& bus = EventManager::Instance();
    connections_.push_back(bus.Connect(EventDefine::ADVideoComplete,
                                       EventHandler::Bind<&TaskManager::OnADVideoComplete>(*this)));
    connections_.push_back(bus.Connect(EventDefine::MergeHouse,
                                       EventHandler::Bind<&TaskManager::OnMergeHouse>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::OpenHouse, EventHandler::Bind<&TaskManager::OnOpenHouse>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::BuyHouse, EventHandler::Bind<&TaskManager::OnBuyHouse>(*this)));
    connections_.push_back(bus.Connect(EventDefine::CityChange,
                                       EventHandler::Bind<&TaskManager::OnCityChange>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::Turntable, EventHandler::Bind<&TaskManager::OnTurntable>(*this)));
    connections_.push_back(bus.Connect(EventDefine::MysterLvUp,
                                       EventHandler::Bind<&TaskManager::OnMysterLvUp>(*this)));
    connections_.push_back(bus.Connect(EventDefine::ShopItemBuy,
                                       EventHandler::Bind<&TaskManager::OnBuyAtShop>(*this)));
    instance = this;
}

TaskManager::~TaskManager() {
    // A manager created later has taken over instance; destroying the older one must not clear it.
    if (instance == this) {
        instance = nullptr;
    }
}

void TaskManager::Init() {
    if (isInited) {
        return;
    }
    const auto* table = WumbleStaticDataManager::Instance().getDict<TaskSData>();
    if (table == nullptr) {
        engine::log::Error("daily task: no task table; the list is empty");
        // An empty list still marks the manager as initialised, so the error is logged once and
        // not at every day check.
        Init(std::span<const TaskSData* const>());
        return;
    }
    Init(table->Rows());
}

void TaskManager::Init(std::span<const TaskSData* const> rows) {
    if (isInited) {
        return;
    }
    lastDate = engine::Prefs().GetString(std::string(kLastDayKey) + CityName(), "");
    tasks_.clear();
    for (const TaskSData* row : rows) {
        const std::optional<TaskType> type = ParseTaskType(row->type);
        if (!type) {
            engine::log::Error("daily task: row " + std::to_string(row->id) +
                               " has no task type named \"" + row->type + "\"; left out");
            continue;
        }
        // The first row of a type wins. FindTask can therefore stop at its first match, and one
        // counter serves one task.
        if (FindTask(*type) != nullptr) {
            engine::log::Error("daily task: row " + std::to_string(row->id) + " repeats type " +
                               row->type + "; left out");
            continue;
        }
        // The row is kept by pointer, not copied, so the table must outlive the list.
        tasks_.push_back({*type, row});
    }
    // Set first: the day check below, and every operation after it, finds the list and the
    // stored day in place.
    isInited = true;
    // On a new day this call has already reset the counters and set couldReward through
    // OnTaskIncrease, so the refresh is needed only for an unchanged day.
    if (!IsDateChange()) {
        // The same day as the stored counters: what waits is what they say.
        RefreshRewardState();
    }
}

const std::vector<DailyTask>& TaskManager::GetTasks() {
    IsDateChange();
    Init();
    // Fetching the list counts as having seen the new day, which puts out the part of the red dot
    // that dateChange lights.
    dateChange = false;
    return tasks_;
}

const DailyTask* TaskManager::FindTask(TaskType type) const {
    for (const DailyTask& task : tasks_) {
        if (task.type == type) {
            return &task;
        }
    }
    return nullptr;
}

std::int32_t TaskManager::GetProgressByType(TaskType type) const {
    if (!InEnumeration(type)) {
        return 0;
    }
    return ReadCount(CounterKey(type));
}

bool TaskManager::IsTaskGotToday(const TaskSData& task) const {
    return ReadCount(ClaimKey(task)) == 1;
}

bool TaskManager::IsComplete(const DailyTask& task) const {
    // True means claimable, not merely reached: with target 3, a count of 3 or more gives true
    // until the claim mark is set, then false for the rest of the day.
    return GetProgressByType(task.type) >= task.data->target && !IsTaskGotToday(*task.data);
}

bool TaskManager::GetReward(const TaskSData& task) {
    // Progress is not looked at here, only the claim mark, so callers must pass a task that
    // IsComplete accepts.
    if (IsTaskGotToday(task)) {
        return false;
    }
    // Marked before the coins are added, so a second call for the same task returns false even if
    // it comes from within the payment.
    engine::Prefs().SetInt(ClaimKey(task), 1);
    // A negative reward counts as 0 and the product is capped instead of wrapping. A reward of 120
    // with an increase of 50 pays 6000.
    const std::int64_t coins = SaturatingMul(std::max(task.reward, 0), TaskUI::increase);
    Service<CoinLedger>::Get().AddCoins(coins);
    if (!Service<Tutorial>::Get().isInTutorial() && CheckDoubleRewardShow()) {
        ScreenArgs args;
        // The dialog receives the amount just paid, after the cap.
        args.amount = coins;
        args.kind = kDoubleRewardSourceTask;
        (void)RouterManager::Open(RouterManager::ScreenIds::DoubleRewardUI, args);
    }
    // Another task may still be waiting, so the flag is worked out again rather than cleared.
    RefreshRewardState();
    return true;
}

bool TaskManager::CouldTaskReward() {
    IsDateChange();
    return couldReward;
}

bool TaskManager::ShouldShowRedDot() {
    IsDateChange();
    // A new day lights the dot until GetTasks is called, except when the experiment value is 1; a
    // claimable reward lights it in either case.
    return (dateChange && Service<Experiments>::Get().DIV_RED_DOT() != 1) || couldReward;
}

void TaskManager::ResetTaskWhenRebuild() {
    engine::Prefs().SetString(std::string(kLastDayKey) + CityName(), "");
}

bool TaskManager::CheckDoubleRewardShow() {
    Experiments& experiments = Service<Experiments>::Get();
    const std::int32_t dimension = experiments.GetUserDimen();
    // The dimension is a gate before the group: outside 1 and 2 even groups A and B get no dialog.
    if (dimension != 1 && dimension != 2) {
        return false;
    }
    switch (experiments.GetUserGroup()) {
        case UserGroup::D:
            return false;
        case UserGroup::C:
            return experiments.HasCLevelStrategy();
        case UserGroup::B:
        case UserGroup::A:
            return true;
    }
    return false;
}

bool TaskManager::IsDateChange() {
    if (!isInited) {
        // Before the stored day is read every day would look new and wipe today's counters.
        Init();
        // Init has set isInited and run this check itself, so the flag it left is the answer.
        return dateChange;
    }
    const std::string today = Today();
    // This tests for a different day, not a later one, so setting the device clock back also
    // starts a new day.
    if (today == lastDate) {
        return false;
    }
    // The order matters. The reset comes first so that the ActiveDaily step below survives it,
    // going from 0 to 1. lastDate is updated before that step because OnTaskIncrease calls this
    // method again; with the old date still in place the two would call each other without end.
    ResetTaskData();
    lastDate = today;
    engine::Prefs().SetString(std::string(kLastDayKey) + CityName(), today);
    dateChange = true;
    OnTaskIncrease(TaskType::ActiveDaily);
    return true;
}

void TaskManager::ResetTaskData() {
    engine::PrefStore& store = engine::Prefs();
    // Counters are cleared for every type, even those without a row in the list, while claim marks
    // exist per row and are cleared from the list.
    for (std::size_t i = 0; i < kTaskTypeCount; ++i) {
        store.SetInt(CounterKey(static_cast<TaskType>(i)), 0);
    }
    for (const DailyTask& task : tasks_) {
        store.SetInt(ClaimKey(*task.data), 0);
    }
    couldReward = false;
}

void TaskManager::OnTaskIncrease(TaskType type) {
    // Must come before the counter is read: the first event after midnight then counts towards the
    // new day instead of being added to yesterday's total and wiped later.
    IsDateChange();
    std::int32_t count = 0;
    const std::int32_t taskId = AnalyticsTaskId(type);
    if (InEnumeration(type)) {
        const std::int32_t before = GetProgressByType(type);
        // At the largest 32-bit value the counter stays put; wrapping to a negative number would
        // make ReadCount return 0.
        count = before < std::numeric_limits<std::int32_t>::max() ? before + 1 : before;
        engine::Prefs().SetInt(CounterKey(type), count);
    }
    if (const DailyTask* task = FindTask(type);
        task != nullptr && count >= task->data->target && !IsTaskGotToday(*task->data)) {
        // This step only raises the flag. Lowering it is left to RefreshRewardState and the daily
        // reset.
        couldReward = true;
    }

    engine::PrefStore& store = engine::Prefs();
    // The previous count is read before it is overwritten below, since the comparison needs both.
    // If 2 tasks were waiting and this step completes a third, 3 > 2 records the event; a further
    // step on the same task finds 3 > 3 and records nothing.
    LastCouldGetRewardCount = ReadCount(std::string(kCouldGetRewardCountKey));
    std::int32_t claimable = 0;
    for (const DailyTask& task : tasks_) {
        if (IsComplete(task)) {
            ++claimable;
        }
    }
    store.SetInt(kCouldGetRewardCountKey, claimable);

    if (taskId != 0 && claimable > LastCouldGetRewardCount) {
        UsageAnalytics::Record(
            UsageConst::Velmora_DailyTask_Complete,
            {{"taskid", taskId}, {"sushimaxlevel", BoardCity().currentCity().discoverRebuild}});
    }
}

void TaskManager::RefreshRewardState() {
    couldReward = false;
    for (const DailyTask& task : tasks_) {
        if (IsComplete(task)) {
            couldReward = true;
            return;
        }
    }
}

void TaskManager::OnADVideoComplete(void* /*sender*/, const EventArgs* /*args*/) {
    OnTaskIncrease(TaskType::AD);
}

void TaskManager::OnBuyHouse(void* /*sender*/, const EventArgs* /*args*/) {
    OnTaskIncrease(TaskType::BuyBuilding);
}

void TaskManager::OnMergeHouse(void* /*sender*/, const EventArgs* /*args*/) {
    OnTaskIncrease(TaskType::MergeHouse);
}

void TaskManager::OnOpenHouse(void* /*sender*/, const OpenHouseArgs* args) {
    IsDateChange();
    const bool mystery =
        args != nullptr && args->house != nullptr && args->house->chestType() != ChestType::normal;
    OnTaskIncrease(mystery ? TaskType::OpenMystery : TaskType::OpenNormal);
}

void TaskManager::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    // The keys contain the city name, so the same tasks can have other counts and claim marks
    // after a change. Nothing is counted here.
    RefreshRewardState();
}

void TaskManager::OnTurntable(void* /*sender*/, const EventArgs* /*args*/) {
    OnTaskIncrease(TaskType::Turntable);
}

void TaskManager::OnMysterLvUp(void* /*sender*/, const EventArgs* /*args*/) {
    OnTaskIncrease(TaskType::MysterLvUp);
}

void TaskManager::OnBuyAtShop(void* /*sender*/, const EventArgs* /*args*/) {
    OnTaskIncrease(TaskType::BuyAtShop);
}

std::string TaskManager::CounterKey(TaskType type) {
    // Prefix and city are joined without a separator, for example "TASK_AD_COUNTShanghai".
    return std::string(CounterKeyPrefix(type)) + CityName();
}

std::string TaskManager::ClaimKey(const TaskSData& task) {
    // The mark belongs to the row's id, not its type, so giving a row a new id makes it look
    // unclaimed.
    return CityName() + std::string(kClaimKeyInfix) + std::to_string(task.id);
}

}  // namespace wumble
