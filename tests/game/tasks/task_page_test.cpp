// The task button, the task page and its rows, tapped through the pointer on the main scene.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/services/experiments.hpp"
#include "game/services/tutorial.hpp"
#include "game/tasks/task_ui.hpp"
#include "platform/android/android_events.hpp"
#include "tests/game/tasks/daily_task_fixture.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

// The row whose progress comes from the `TASK_OPEN_MYSTERY` counter: the first test stores 7 there
// and this row reads "7/5".
constexpr std::int32_t kMysteryTask = 5;

// Adds two replaceable services to the daily task scene. The experiments double is installed for
// every test, while the running tutorial is installed just by a test that calls `RunTutorial`. A
// test sets the fields of `experiments` in its body, before it builds the scene.
class TaskPage : public DailyTaskScene {
  protected:
    void SetUp() override {
        // The base prepares the scene's world first and the double goes in on top. `Build` is left
        // to the test, so the flags and the pieces can still be changed before the game's objects
        // exist.
        DailyTaskScene::SetUp();
        experiments = {};
        experimentsInstalled_.Reset(experiments);
    }
    void TearDown() override {
        // The scene goes first, while the doubles are still installed, so whatever it asks for on
        // its way out still finds them. The handles end after it, before the members they refer to
        // are destroyed.
        DailyTaskScene::TearDown();
        tutorialInstalled_.End();
        experimentsInstalled_.End();
    }

    // Two frames follow the tap so that the page and its rows are in place before a test looks at
    // them.
    void OpenPage() {
        TapObject("OpenTask");
        Frames(2);
    }
    std::string Row(std::int32_t id) { return "TaskItem_" + std::to_string(id); }
    // A missing object is noted as a failure with its path. An object without a text gives an
    // empty string and no failure of its own, so the caller's comparison is what shows it.
    std::string TextOf(const std::string& path) {
        engine::GameObject* object = Object(path);
        EXPECT_NE(object, nullptr) << path;
        const auto* text = object != nullptr ? object->GetComponent<engine::Text>() : nullptr;
        return text != nullptr ? text->text() : std::string();
    }
    // Asks for the state in the hierarchy, so an active object under a hidden parent counts as not
    // shown. A missing object counts as not shown too: where the difference matters, a test has to
    // check `Object` as well.
    bool Shown(const std::string& path) {
        engine::GameObject* object = Object(path);
        return object != nullptr && object->activeInHierarchy();
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const platform::AndroidEvent& event : android_->events) {
            names.push_back(event.name);
        }
        return names;
    }
    std::int64_t Coins() const { return CurrencyManager::instance->coins; }

    // Answers a single question differently from the null tutorial, so the rest of the service
    // stays inert.
    class TutorialRunning final : public Tutorial::Null {
      public:
        bool isInTutorial() override { return true; }
    };
    void RunTutorial() { tutorialInstalled_.Reset(tutorial_); }

    test::ExperimentsDouble experiments;

  private:
    ServiceHandle<Experiments> experimentsInstalled_;
    TutorialRunning tutorial_;
    ServiceHandle<Tutorial> tutorialInstalled_;
};

TEST_F(TaskPage, TheButtonOpensOneRowPerTaskWithItsTitleTargetRewardAndProgress) {
    Place({{0, 10005}, {1, 10003}});
    Build();
    // Set before the page is opened, since the row has to show the stored number. The key ends in
    // the city's name, so the counter belongs to this city alone.
    engine::Prefs().SetInt("TASK_OPEN_MYSTERYShanghai", 7);
    OpenPage();
    ASSERT_TRUE(Shown("TaskUI/page"));
    const std::vector<std::int32_t> ids = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(TaskUI::instance->rows().size(), ids.size());
    for (const std::int32_t id : ids) {
        EXPECT_TRUE(Shown(Row(id))) << id;
    }
    const std::int64_t income = city().GetIncrease();
    // With no income each reward would be zero, and the reward text below would match whatever the
    // task's factor was.
    ASSERT_GT(income, 0);
    EXPECT_EQ(TaskUI::increase, income);
    EXPECT_EQ(TextOf(Row(kMergeTask) + "/titleText"), "Merge 30 times");
    EXPECT_EQ(TextOf(Row(kMergeTask) + "/rewardText"), CurrencyManager::GetSuffix(60 * income));
    EXPECT_EQ(TextOf(Row(kMergeTask) + "/progressText"), "0/30");
    // A counter past its target shows as it is and can be claimed.
    EXPECT_EQ(TextOf(Row(kMysteryTask) + "/progressText"), "7/5");
    EXPECT_TRUE(
        Object(Row(kMysteryTask) + "/claimButton")->GetComponent<engine::Button>()->interactable());
    EXPECT_FALSE(
        Object(Row(kMergeTask) + "/claimButton")->GetComponent<engine::Button>()->interactable());
    EXPECT_FALSE(Shown(Row(kMergeTask) + "/completedMark"));
    const std::vector<std::string> names = EventNames();
    // Searched for by name, not by position: other events may stand before, between or after these
    // two.
    EXPECT_NE(std::find(names.begin(), names.end(), "Velmora_DailyTask_click"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Velmora_DailyTaskPage_Show"), names.end());
}

TEST_F(TaskPage, AClaimPaysItsRewardTimesTheIncomeThroughTheLedgersFactorOnce) {
    Place({{0, 10005}, {1, 10003}});
    record().rebuildCount = 2;  // the ledger's factor: 1 + 0.1 × 2
    Build();
    OpenPage();
    const std::int64_t income = city().GetIncrease();
    const std::int64_t before = Coins();
    // Both logs are emptied here so that what they hold afterwards comes from the claim alone.
    coinsAdded.clear();
    android_->events.clear();
    TapObject(Row(kActiveDailyTask) + "/claimButton");

    ASSERT_EQ(coinsAdded, (std::vector<std::int64_t>{30 * income}));
    // The log holds the amount handed to the ledger, 30 × income, and the balance grows by that
    // amount times the factor. With an income of 10 the log says 300 and the balance rises by 360.
    // A factor applied by the page as well would show in the log.
    EXPECT_EQ(Coins() - before, CurrencyManager::AddedCoins(30 * income, 2, 0.0f));
    // The same sum written out, so a change inside `AddedCoins` is noticed too. It is done in
    // float and cut to a whole number, because exact integer arithmetic could differ by some coins
    // for large incomes.
    EXPECT_EQ(Coins() - before, static_cast<std::int64_t>(1.2f * static_cast<float>(30 * income)));
    ASSERT_FALSE(android_->events.empty());
    // The click has to be the first event after the tap; more may follow it. Its value is a
    // string, not a number.
    EXPECT_EQ(android_->events.front().name, "Velmora_DailyTaskPage_Claim_Click");
    EXPECT_EQ(platform::ParamsToJson(android_->events.front().params), R"({"value":"6"})");
    EXPECT_TRUE(Tasks()[kActiveDailyTask]["claimed"].get<bool>());
    // The claim is stored in two places, the task record and this preference, and both are
    // checked.
    EXPECT_EQ(engine::Prefs().GetInt("ShanghaiTASK6"), 1);
    EXPECT_TRUE(Shown(Row(kActiveDailyTask) + "/completedMark"));
    EXPECT_FALSE(Shown(Row(kActiveDailyTask) + "/claimButton"));

    // Claimed today: the page built again shows the mark, and nothing more is paid.
    TapObject("TaskUI/Close");
    OpenPage();
    EXPECT_TRUE(Shown(Row(kActiveDailyTask) + "/completedMark"));
    EXPECT_FALSE(Shown(Row(kActiveDailyTask) + "/claimButton"));
    EXPECT_EQ(coinsAdded.size(), 1u);
}

TEST_F(TaskPage, AClaimTheLedgerCannotHoldPaysUpToItsCapAndCountsOnce) {
    Place({{0, 10005}, {1, 10003}});
    // Five coins below the largest value the type holds, so a plain addition of the reward would
    // overflow. The balance has to stop at the maximum, in memory and in the store.
    StoreCoins(std::numeric_limits<std::int64_t>::max() - 5);
    Build();
    OpenPage();
    TapObject(Row(kActiveDailyTask) + "/claimButton");
    EXPECT_EQ(Coins(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(StoredCoins(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(Tasks()[kActiveDailyTask]["claimed"].get<bool>());
    // A second claim made directly, without the button, is refused because the task is already
    // claimed, even though the first one could add just a part of its reward.
    EXPECT_FALSE(daily().GetReward(*daily().FindTask(TaskType::ActiveDaily)->data));
    EXPECT_EQ(coinsAdded.size(), 1u);
}

TEST_F(TaskPage, ClosingHidesThePageDropsItsRowsAndLetsTheInterstitialPacingTry) {
    Build();
    OpenPage();
    ASSERT_NE(Object(Row(1)), nullptr);
    TapObject("TaskUI/Close");
    Frames(1);
    EXPECT_FALSE(Shown("TaskUI/page"));
    // The row is gone as an object, not merely hidden. The frame stepped after the tap gives its
    // destruction time to finish.
    EXPECT_EQ(Object(Row(1)), nullptr);
    EXPECT_EQ(ads.afterDialogClose, 1);
}

// Who is offered the double reward after a claim.
struct DoubleCase {
    // Becomes the last part of the test's name, so it may hold letters and digits only, and no two
    // cases may share it.
    const char* what;
    std::int32_t dimension;
    UserGroup group;
    bool cLevelStrategy;
    bool tutorial;
    // Whether the dialog has to be showing one frame after the claim; the reward itself does not
    // depend on it.
    bool offered;
};

class DoubleRewardOffer : public TaskPage, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleRewardOffer, AfterAClaimByGroup) {
    const DoubleCase& c = GetParam();
    // The group, the dimension and the tutorial are settled before the scene is built, so the
    // claim meets them already in place.
    experiments.userDimen = c.dimension;
    experiments.group = c.group;
    experiments.cLevelStrategy = c.cLevelStrategy;
    if (c.tutorial) {
        RunTutorial();
    }
    Place({{0, 10005}, {1, 10003}});
    BuildWithScreens();
    OpenPage();
    const std::int64_t income = city().GetIncrease();
    TapObject(Row(kActiveDailyTask) + "/claimButton");
    Frames(1);
    EXPECT_EQ(coinsAdded, (std::vector<std::int64_t>{30 * income}));  // paid in every case
    // The dialog has to exist even where it is not offered. `Shown` is also false for a missing
    // object, so without this check the refused cases would pass with no dialog in the scene at
    // all.
    ASSERT_NE(Object("DoubleRewardUI"), nullptr);
    EXPECT_EQ(Shown("DoubleRewardUI"), c.offered);
    if (c.offered) {
        // Over the task page: its video pays the same amount once more.
        ads.videoPays = true;
        TapObject("DoubleRewardUI/DoubleReward");
        EXPECT_EQ(ads.placements, (std::vector<std::string>{"orchel_dailytask_double_claim_R"}));
        // The payments are noted before the ledger's factor, so the video's share appears as a
        // second, equal entry and not as one doubled amount.
        EXPECT_EQ(coinsAdded, (std::vector<std::int64_t>{30 * income, 30 * income}));
    }
}

// Groups A and B are offered the dialog without the strategy, in dimensions 2 and 1. Group C gets
// it just with the strategy, and D not even then. Dimension 3 and a running tutorial each refuse a
// group A player who has the strategy on.
INSTANTIATE_TEST_SUITE_P(
    DailyTasks, DoubleRewardOffer,
    ::testing::Values(DoubleCase{"groupA", 2, UserGroup::A, false, false, true},
                      DoubleCase{"groupB", 1, UserGroup::B, false, false, true},
                      DoubleCase{"groupCWithStrategy", 2, UserGroup::C, true, false, true},
                      DoubleCase{"groupCWithout", 2, UserGroup::C, false, false, false},
                      DoubleCase{"groupD", 2, UserGroup::D, true, false, false},
                      DoubleCase{"otherDimension", 3, UserGroup::A, true, false, false},
                      DoubleCase{"duringTheTutorial", 2, UserGroup::A, true, true, false}),
    [](const ::testing::TestParamInfo<DoubleCase>& param) {
        return std::string(param.param.what);
    });

TEST_F(TaskPage, TheRedDotLightsWhileATaskWaitsAndClearsWhenItIsClaimed) {
    Place({{0, 10005}, {1, 10003}});
    Build();
    // The dot follows a poll and not the claim itself, so a little over a second passes before
    // each look at it.
    Advance(1.1f);
    EXPECT_TRUE(Shown("OpenTask/redDot"));
    OpenPage();
    TapObject(Row(kActiveDailyTask) + "/claimButton");
    TapObject("TaskUI/Close");
    Advance(1.1f);
    EXPECT_FALSE(Shown("OpenTask/redDot"));

    // The next day's first poll finds the day's task waiting again.
    ASSERT_TRUE(runtime().MoveWallClock(ToNextMidnight()));
    Advance(1.1f);
    EXPECT_TRUE(Shown("OpenTask/redDot"));
}

TEST_F(TaskPage, TheNewTaskModeOpensTheQuestPageInstead) {
    experiments.newTaskMode = true;
    bool questOpened = false;
    // The registration lasts as long as this object, so it has to be kept in a variable. The flag
    // its callback writes to is declared before it and therefore outlives it.
    const ScreenRegistration quest =
        RouterManager::RegisterScreen(std::string(TaskUI::kQuestScreenId),
                                      [&questOpened](const ScreenArgs&) { questOpened = true; });
    Build();
    OpenPage();
    EXPECT_TRUE(questOpened);
    EXPECT_FALSE(Shown("TaskUI/page"));
}

}  // namespace
}  // namespace wumble::testing
