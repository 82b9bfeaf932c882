#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/event_manager.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// The kinds of daily task, one counter each. Stored as 32-bit integers.
enum class TaskType : std::int32_t {
    AD = 0,
    BuyBuilding = 1,
    MergeHouse = 2,
    OpenNormal = 3,
    OpenMystery = 4,
    ActiveDaily = 5,
    Turntable = 6,
    MysterLvUp = 7,
    BuyAtShop = 8,
};
inline constexpr std::size_t kTaskTypeCount = 9;

// The member names, in the enumeration's order.
inline constexpr std::array<std::string_view, kTaskTypeCount> kTaskTypeNames = {
    "AD",          "BuyBuilding", "MergeHouse", "OpenNormal", "OpenMystery",
    "ActiveDaily", "Turntable",   "MysterLvUp", "BuyAtShop"};

// The type named `name` exactly (case-sensitive); none for any other text.
[[nodiscard]] std::optional<TaskType> ParseTaskType(std::string_view name);
// The prefix of the type's counter key ("TASK_MERGE_HOUSE"); empty outside the enumeration.
[[nodiscard]] std::string_view CounterKeyPrefix(TaskType type);
// The task id analytics knows the type by (10001 … 10009); 0 outside the enumeration.
[[nodiscard]] std::int32_t AnalyticsTaskId(TaskType type);

// One task of the list: its row and its parsed type.
struct DailyTask {
    TaskType type = TaskType::AD;
    const TaskSData* data = nullptr;
};

// The daily tasks of the current city: nine counters that count their events, a claim flag per
// task, and the day the counters belong to. Counters and claim flags are stored per city (every
// key carries the board's current city name) and restart at the first operation of a new local
// calendar day, which also counts one ActiveDaily.
//
// One per run, made by the tasks folder's entry point; it publishes itself in `instance` while
// it lives and listens to the bus from construction to destruction. Main thread only.
class TaskManager {
  public:
    static inline TaskManager* instance = nullptr;

    // Stored keys. A counter is prefix + city, a claim flag city + "TASK" + id.
    static constexpr std::string_view kLastDayKey = "TASK_LAST_DAY";
    static constexpr std::string_view kClaimKeyInfix = "TASK";
    static constexpr std::string_view kCouldGetRewardCountKey = "CouldGetRewardCount";

    TaskManager();
    ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    std::int32_t LastCouldGetRewardCount = 0;
    std::string lastDate;
    bool couldReward = false;
    bool isInited = false;
    bool dateChange = false;

    // Once: reads the stored day, takes the game's task table and runs the day check; on the
    // stored day it recounts couldReward from the stored counters. Later calls do nothing. Every
    // operation below runs it first when it has not run.
    void Init();
    // As Init over `rows` (a table of the test's own). A row whose type is no TaskType name, or
    // names a type an earlier row took, is left out with a log line.
    void Init(std::span<const TaskSData* const> rows);

    // The task list in table order, after the day check and Init; clears dateChange.
    [[nodiscard]] const std::vector<DailyTask>& GetTasks();
    // The list as it stands, without a day check (for readers that must not count a day).
    [[nodiscard]] const std::vector<DailyTask>& taskSDatas() const { return tasks_; }
    // The task of `type`, or nullptr.
    [[nodiscard]] const DailyTask* FindTask(TaskType type) const;

    // Today's counter of `type` for the current city; 0 outside the enumeration. A stored value
    // that is not a whole number ≥ 0 reads 0, with a log line.
    [[nodiscard]] std::int32_t GetProgressByType(TaskType type) const;
    // The task's claim flag of the current city holds 1.
    [[nodiscard]] bool IsTaskGotToday(const TaskSData& task) const;
    // Claims the task: false when it was claimed today (nothing changes). Otherwise stores the
    // claim flag, pays reward × TaskUI::increase through the coin ledger (saturating; a ledger at
    // its cap pays what it can, the claim still counts once), offers the double reward when no
    // tutorial runs and the player's group has it, recomputes couldReward and answers true.
    bool GetReward(const TaskSData& task);
    // The day check, then couldReward.
    [[nodiscard]] bool CouldTaskReward();
    // The day check, then (dateChange and DIV_RED_DOT ≠ 1) or couldReward.
    [[nodiscard]] bool ShouldShowRedDot();
    // Stores "" as the current city's day, so its counters restart at the next start or the next
    // day; the day in memory stays.
    void ResetTaskWhenRebuild();

    // Whether the double reward is offered after a claim: the user dimension is 1 or 2, and the
    // group is A or B, or C with the C-level strategy.
    [[nodiscard]] static bool CheckDoubleRewardShow();

    // The day check: on a new local day, resets the current city's counters and claim flags,
    // stores the day, sets dateChange, counts one ActiveDaily and answers true.
    bool IsDateChange();
    // Counts one event of `type` (after the day check) and recounts the claimable tasks.
    void OnTaskIncrease(TaskType type);
    // couldReward ← some task of the list is complete and unclaimed.
    void RefreshRewardState();

  private:
    void OnADVideoComplete(void* sender, const EventArgs* args);
    void OnBuyHouse(void* sender, const EventArgs* args);
    void OnMergeHouse(void* sender, const EventArgs* args);
    void OnOpenHouse(void* sender, const OpenHouseArgs* args);
    void OnCityChange(void* sender, const EventArgs* args);
    void OnTurntable(void* sender, const EventArgs* args);
    void OnMysterLvUp(void* sender, const EventArgs* args);
    void OnBuyAtShop(void* sender, const EventArgs* args);

    void ResetTaskData();
    [[nodiscard]] bool IsComplete(const DailyTask& task) const;
    [[nodiscard]] static std::string CounterKey(TaskType type);
    [[nodiscard]] static std::string ClaimKey(const TaskSData& task);

    std::vector<DailyTask> tasks_;
    std::vector<EventConnection> connections_;
};

}  // namespace wumble
