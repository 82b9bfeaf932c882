// The daily tasks on the main scene, driven through the pointer on the runtime's virtual clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/tasks/task_manager.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/game/tasks/daily_task_fixture.hpp"

namespace wumble::testing {
namespace {

TEST_F(DailyTaskScene, TheFirstStartCountsOneActiveDayAndTheGuideBoxes) {
    Build();
    const auto progress = Progress();
    ASSERT_EQ(progress.size(), 8u);  // the shipped table: every type but Turntable
    // A new city's two guide boxes are normal boxes, which open by themselves on the board.
    const std::map<std::int32_t, std::int32_t> expected = {
        {1, 0}, {2, 0}, {3, 0}, {4, 2}, {5, 0}, {kActiveDailyTask, 1}, {7, 0}, {8, 0}};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(engine::Prefs().GetString("TASK_LAST_DAYShanghai"), Today());
    EXPECT_EQ(engine::Prefs().GetInt("TASK_ACTIVE_DAILYShanghai"), 1);
    // The one-day task is complete at once: one claimable task, announced once.
    EXPECT_EQ(engine::Prefs().GetInt("CouldGetRewardCount"), 1);
    EXPECT_TRUE(daily().couldReward);
    EXPECT_TRUE(daily().ShouldShowRedDot());
}

// What the player does on a board laid out for it, and the one task whose counter it raises.
struct CountCase {
    enum Action { Drag, Tap, WaitForBox };
    const char* what;
    std::vector<Placed> board;
    Action action;
    std::int32_t taskId;  // 0: none
};

class CountedAction : public DailyTaskScene, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountedAction, CountsOnlyItsOwnCounter) {
    const CountCase& c = GetParam();
    Place(c.board);
    Build();
    const auto before = Progress();
    switch (c.action) {
        case CountCase::Drag:
            DragBetween(SlotCentre(0), SlotCentre(1));
            break;
        case CountCase::Tap:
            Tap(SlotCentre(0));
            break;
        case CountCase::WaitForBox:
            Advance(scene::timeToSpawnNewChest + 0.5f);
            ASSERT_EQ(PieceCount(), 1);
            break;
    }
    const auto after = Progress();
    for (const auto& [id, count] : after) {
        EXPECT_EQ(count, before.at(id) + (id == c.taskId ? 1 : 0)) << "task " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DailyTasks, CountedAction,
    ::testing::Values(
        CountCase{"merge", {{0, 10001}, {1, 10001}}, CountCase::Drag, 3},
        CountCase{"swap", {{0, 10001}, {1, 10002}}, CountCase::Drag, 0},
        // A normal box opens by itself when the spawner places it.
        CountCase{"normalBox", {}, CountCase::WaitForBox, 4},
        CountCase{"mysteryBox", {{0, 10002, false, ChestType::mystery}}, CountCase::Tap, 5},
        CountCase{"freeBox", {{0, 10001, false, ChestType::free}}, CountCase::Tap, 5}),
    [](const ::testing::TestParamInfo<CountCase>& param) { return std::string(param.param.what); });

TEST_F(DailyTaskScene, MidnightRestartsTheCountersAndCountsTheNewDayOnce) {
    Place({{0, 10001}, {1, 10001}, {2, 10002}, {3, 10002}});
    Build();
    DragBetween(SlotCentre(0), SlotCentre(1));
    ASSERT_EQ(Progress()[kMergeTask], 1);
    engine::Prefs().SetInt("ShanghaiTASK6", 1);  // the one-day task claimed yesterday

    ASSERT_TRUE(runtime().MoveWallClock(ToNextMidnight()));
    DragBetween(SlotCentre(2), SlotCentre(3));
    const auto progress = Progress();
    for (const auto& [id, count] : progress) {
        const std::int32_t expected = id == kMergeTask || id == kActiveDailyTask ? 1 : 0;
        EXPECT_EQ(count, expected) << "task " << id;
    }
    EXPECT_FALSE(Tasks()[kActiveDailyTask]["claimed"].get<bool>());
    EXPECT_EQ(engine::Prefs().GetString("TASK_LAST_DAYShanghai"), Today());
}

TEST_F(DailyTaskScene, TheRedDotPollFindsTheNewDay) {
    Build();
    daily().GetReward(*daily().FindTask(TaskType::ActiveDaily)->data);
    ASSERT_FALSE(daily().ShouldShowRedDot());
    ASSERT_TRUE(runtime().MoveWallClock(ToNextMidnight()));
    // No event: the once-a-second question alone starts the day.
    EXPECT_TRUE(daily().ShouldShowRedDot());
    EXPECT_EQ(Progress()[kActiveDailyTask], 1);
    EXPECT_FALSE(Tasks()[kActiveDailyTask]["claimed"].get<bool>());
}

TEST_F(DailyTaskScene, ARebuildRestartsTheCityAtTheNextStart) {
    Place({{0, 10001}, {1, 10001}});
    Build();
    DragBetween(SlotCentre(0), SlotCentre(1));
    ASSERT_EQ(Progress()[kMergeTask], 1);
    city().Rebuild();
    EXPECT_EQ(engine::Prefs().GetString("TASK_LAST_DAYShanghai", "unset"), "");
    // The counters of this run stay as they are ...
    EXPECT_EQ(Progress()[kMergeTask], 1);

    // ... until the next start reads the empty day.
    StartTasks();
    daily().Init();
    const auto progress = Progress();
    for (const auto& [id, count] : progress) {
        EXPECT_EQ(count, id == kActiveDailyTask ? 1 : 0) << "task " << id;
    }
}

TEST_F(DailyTaskScene, TheCompletionEventNamesTheCountedTypeWhenTheClaimableCountRises) {
    Place({{0, 10001}, {1, 10001}, {2, 10001}, {3, 10001}});
    Build();
    ASSERT_EQ(CompletedTaskIds(), (std::vector<std::int32_t>{10006}));
    const std::int32_t target = Tasks()[kMergeTask]["target"].get<std::int32_t>();
    engine::Prefs().SetInt("TASK_MERGE_HOUSEShanghai", target - 2);
    // A recount that stays equal records nothing.
    DragBetween(SlotCentre(0), SlotCentre(1));
    EXPECT_EQ(CompletedTaskIds(), (std::vector<std::int32_t>{10006}));
    // The merge that completes its task raises the count from 1 to 2.
    DragBetween(SlotCentre(2), SlotCentre(3));
    EXPECT_EQ(CompletedTaskIds(), (std::vector<std::int32_t>{10006, 10003}));
    EXPECT_EQ(engine::Prefs().GetInt("CouldGetRewardCount"), 2);
}

TEST_F(DailyTaskScene, ACityChangeSwitchesEveryKeyAndRecountsWhatWaits) {
    Build();
    ASSERT_TRUE(daily().couldReward);  // Shanghai's one-day task
    city().ChangeCity("Guangzhou");
    // Guangzhou's counters are its own, and nothing of it is complete.
    EXPECT_FALSE(daily().couldReward);
    daily().OnTaskIncrease(TaskType::MergeHouse);
    EXPECT_EQ(engine::Prefs().GetInt("TASK_MERGE_HOUSEGuangzhou"), 1);
    EXPECT_EQ(engine::Prefs().GetInt("TASK_MERGE_HOUSEShanghai"), 0);
    city().ChangeCity("Shanghai");
    EXPECT_TRUE(daily().couldReward);
}

TEST_F(DailyTaskScene, AnUnreadableCounterReadsZeroWithALogLine) {
    Build();
    engine::log::Capture capture;
    engine::Prefs().SetString("TASK_MERGE_HOUSEShanghai", "lots");
    engine::Prefs().SetInt("TASK_BUY_BUILDINGShanghai", -4);
    EXPECT_EQ(Progress()[kMergeTask], 0);
    EXPECT_EQ(Progress()[2], 0);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "TASK_MERGE_HOUSEShanghai"));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "TASK_BUY_BUILDINGShanghai"));
    // The next event counts from 0.
    daily().OnTaskIncrease(TaskType::MergeHouse);
    EXPECT_EQ(Progress()[kMergeTask], 1);
}

TEST_F(DailyTaskScene, RowsOfUnknownOrRepeatedTypesAreLeftOutWithALogLine) {
    auto row = [](std::int32_t id, std::string type) {
        TaskSData data;
        data.id = id;
        data.type = std::move(type);
        data.target = 1;
        data.reward = 10;
        return data;
    };
    const std::vector<TaskSData> rows = {row(1, "AD"), row(2, "Spin"), row(3, "mergehouse"),
                                         row(4, "MergeHouse"), row(5, "AD")};
    std::vector<const TaskSData*> table;
    for (const TaskSData& r : rows) {
        table.push_back(&r);
    }
    engine::log::Capture capture;
    TaskManager manager;
    manager.Init(table);
    ASSERT_EQ(manager.taskSDatas().size(), 2u);
    EXPECT_EQ(manager.taskSDatas()[0].data->id, 1);
    EXPECT_EQ(manager.taskSDatas()[1].data->id, 4);
    EXPECT_EQ(manager.taskSDatas()[1].type, TaskType::MergeHouse);
    for (const char* left : {"row 2", "row 3", "row 5"}) {
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, left)) << left;
    }
}

}  // namespace
}  // namespace wumble::testing
