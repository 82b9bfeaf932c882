// The quest chain and the tip area played through the console's pointer: what each quest counts,
// finishing with single and triple rewards, the chain's end, the quest panel, and the tips of the
// new task mode (the achievement tip paying what the achievement page would pay).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/prefs/pref_store.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/tasks/achievement_ui.hpp"
#include "game/tasks/quest_manager.hpp"
#include "game/tasks/quest_ui.hpp"
#include "tests/game/tasks/tasks_game.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

using nlohmann::json;

// Writes the saved quest straight into the preferences. It has to be called before Start, which is
// when the game picks up the stored quest.
void StoreQuest(std::int32_t id, std::int32_t percent) {
    engine::Prefs().SetInt("QUEST_CURRENT_IDShanghai", id);
    engine::Prefs().SetInt("QUEST_CURRENT_PERCENTShanghai", percent);
}

class Quests : public TasksGame {
  protected:
    // Counts the slots whose "piece" is a JSON object, so an empty slot adds nothing.
    int Pieces() {
        const json state = State();
        int count = 0;
        for (const json& slot : state["slots"]) {
            count += slot["piece"].is_object() ? 1 : 0;
        }
        return count;
    }
    // Waits for the spawner's next box, which opens as it lands.
    void WaitForNextBox() {
        // Polls every half second for at most 60 rounds, which is 30 s of game time. The assertion
        // wants exactly one new piece, and when it fails it ends only this helper, not the test
        // that called it.
        const int before = Pieces();
        for (int i = 0; i < 60 && Pieces() == before; ++i) {
            Advance(0.5);
        }
        ASSERT_EQ(Pieces(), before + 1) << "no box arrived";
    }
    json Quest() { return State()["quest"]; }
    // Puts down two pieces that "drag 0 1" can merge, then adds a box of the given type at each
    // listed slot.
    void PlaceBoard(const std::vector<std::pair<int, ChestType>>& packed) {
        PlacePieces(2, 1);
        for (const auto& [slot, type] : packed) {
            city().SetBuilding(slot, std::make_shared<Building>(10001, false, type));
        }
    }
};

// Plays one action per case against a stored quest at zero and looks at its progress. The cases
// that must not count matter as much as the others, since they show that neighbouring kinds of
// event are kept apart.
TEST_F(Quests, EachQuestCountsOnlyItsOwnKindOfEvent) {
    struct Case {
        std::int32_t quest;
        const char* action;
        bool counts;
    };
    // Quest 1 opens boxes, 2 merges, 3 buys, 7 watches a video, 10 opens a mystery box. A
    // bought building lands as a box that opens at once, so it counts for quest 1 too.
    const Case cases[] = {
        {1, "box", true},    {1, "mystery", false}, {1, "merge", false}, {1, "buy", true},
        {2, "merge", true},  {2, "box", false},     {2, "buy", false},   {3, "buy", true},
        {3, "merge", false}, {10, "mystery", true}, {10, "box", false},  {7, "video", true},
        {7, "buy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quest) + " " + c.action);
        // Rebuilds the whole game for the case, so progress and pieces from the previous one
        // cannot leak in.
        TearDown();
        SetUp();
        // Slot 5 keeps the mystery box clear of slots 0 and 1, which the merge uses.
        PlaceBoard({{5, ChestType::mystery}});
        StoreQuest(c.quest, 0);
        Start();
        // Confirms that the stored quest was taken up; otherwise a later zero could simply mean
        // that another quest was running.
        ASSERT_EQ(Quest()["id"], c.quest);
        const std::string action = c.action;
        if (action == "box") {
            WaitForNextBox();
        } else if (action == "mystery") {
            EXPECT_EQ(Run("tapslot 5")["ok"], true);
            Frames(2);
        } else if (action == "merge") {
            EXPECT_EQ(Run("drag 0 1")["ok"], true);
        } else if (action == "buy") {
            Tap("QuikShop");
        } else {
            // No video is played: the completion event alone is what the quest listens for.
            EventManager::Instance().DispatchEvent(EventDefine::ADVideoComplete);
        }
        // An exact 1 also shows that a single action is not counted twice.
        EXPECT_EQ(Quest()["percent"], c.counts ? 1 : 0);
    }
}

// Finishes a completed quest with different multiples and checks the payment, then tries again on
// the quest that follows.
TEST_F(Quests, FinishingPaysTheRewardOnceOrTimesTheMultipleAndTakesTheNextQuest) {
    struct Case {
        std::int32_t multiples;
        std::int64_t times;
    };
    // A multiple of 0 pays the plain reward just as 1 does, and 3 pays it three times.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.multiples);
        TearDown();
        SetUp();
        PlacePieces(2, 1);
        StoreQuest(1, 3);  // "Open 3 boxes", done
        Start();
        // Quest 1 pays 20 times the city's income, so an income of 5 would give 100, or 300 with
        // the triple reward. The income is read before finishing, as the expected amount depends
        // on it.
        const std::int64_t reward = 20 * city().GetIncrease();
        ASSERT_GT(reward, 0);
        QuestManager& quests = QuestManager::Instance();
        ASSERT_TRUE(quests.FinishQuest(quests.CurrentAcceptQuest(), c.multiples));
        // The multiple has to arrive as one payment of the whole amount, not as several single
        // rewards.
        EXPECT_EQ(Paid(reward * c.times), 1);
        EXPECT_EQ(coinsAdded.size(), 1u);
        EXPECT_EQ(Quest(), json({{"id", 2}, {"percent", 0}}));
        // The next quest is below its target: refused, nothing paid.
        EXPECT_FALSE(quests.FinishQuest(quests.CurrentAcceptQuest(), c.multiples));
        EXPECT_EQ(coinsAdded.size(), 1u);
    }
}

TEST_F(Quests, TheChainStartsOverAfterItsLastQuestAndALostQuestFallsBackToTheFirst) {
    struct Case {
        std::int32_t stored;
        std::int32_t percent;
        bool finish;
        std::int32_t current;
    };
    // Quest 20 is the last, so finishing it leads back to 1. The ids 0, -3 and 999 match no quest
    // and also give 1, while the valid 12 is kept, which shows that the fallback does not catch
    // good ids.
    for (const Case& c : {Case{20, 60, true, 1}, Case{0, 0, false, 1}, Case{-3, 0, false, 1},
                          Case{999, 0, false, 1}, Case{12, 4, false, 12}}) {
        SCOPED_TRACE(c.stored);
        TearDown();
        SetUp();
        PlacePieces(2, 1);
        StoreQuest(c.stored, c.percent);
        Start();
        QuestManager& quests = QuestManager::Instance();
        if (c.finish) {
            ASSERT_TRUE(quests.FinishQuest(quests.CurrentAcceptQuest(), 1));
            // The last quest pays 180 times the income.
            EXPECT_EQ(Paid(180 * city().GetIncrease()), 1);
        }
        EXPECT_EQ(Quest()["id"], c.current);
    }
}

TEST_F(Quests, ResetQuestStartsTheChainOverWithNoProgress) {
    PlacePieces(2, 1);
    StoreQuest(5, 4);
    Start();
    ASSERT_EQ(Quest(), json({{"id", 5}, {"percent", 4}}));
    QuestManager::Instance().ResetQuest();
    EXPECT_EQ(Quest(), json({{"id", 1}, {"percent", 0}}));
    // The default of -1 tells a missing key from a stored 1, so this proves that the reset was
    // saved and not just held in memory.
    EXPECT_EQ(engine::Prefs().GetInt("QUEST_CURRENT_IDShanghai", -1), 1);
}

// The tip area of the new task mode, with the experiment answering yes.
class QuestTips : public Quests {
  protected:
    // The yes is installed only after the game has started. That works because the tip area asks
    // repeatedly at the beginning, so one of its later asks hears it.
    void StartInNewTaskMode() {
        Start();
        experiments_.newTaskMode = true;
        installed_.emplace(Install<Experiments>(experiments_));
    }
    // Looks the object up without a null check, so it may be called only after Start has built the
    // scene.
    QuestTipUI& tips() { return *runtime().scene().Find("QuestTipUI")->GetComponent<QuestTipUI>(); }
    test::ExperimentsDouble experiments_;
    // Optional because the installation waits until the game runs. It is declared after the
    // double, so the handle is released before the object it refers to.
    std::optional<ServiceHandle<Experiments>> installed_;
};

// Follows a quest from one step short of its target to the claim: the merge finishes it, the tip
// appears, its tap opens the panel, and the panel's button pays.
TEST_F(QuestTips, AFinishedQuestPopsUpItsTipWhoseTapOpensThePanelThatPaysIt) {
    PlacePieces(2, 1);
    StoreQuest(2, 1);  // "Merge 2 times", one short
    StartInNewTaskMode();
    // Leaves time for the tip area to ask, hear the yes and begin looping.
    Advance(2.0);
    EXPECT_TRUE(tips().looping());
    EXPECT_FALSE(Shown("QuestTipUI/questPanel"));
    EXPECT_EQ(Run("drag 0 1")["ok"], true);
    Advance(0.6);
    ASSERT_TRUE(Shown("QuestTipUI/questPanel"));

    Tap("QuestTipUI/questPanel");
    ASSERT_TRUE(Shown("QuestUI/panel"));
    // Read after the merge, so that the expected reward uses the income which holds at the claim.
    const std::int64_t reward = 20 * city().GetIncrease();
    EXPECT_EQ(TextOf("QuestUI/text"), "Merge 2 times");
    EXPECT_EQ(TextOf("QuestUI/progressText"), "2/2");
    EXPECT_EQ(TextOf("QuestUI/rewardText"), Service<CoinLedger>::Get().GetSuffix(reward));
    EXPECT_TRUE(Shown("QuestUI/finishedMark"));
    EXPECT_TRUE(Shown("QuestUI/border1"));
    EXPECT_FALSE(Shown("QuestUI/currentMark"));
    EXPECT_FALSE(Shown("QuestUI/threeBtn"));

    Tap("QuestUI/claimBtn");
    EXPECT_EQ(Paid(reward), 1);
    EXPECT_FALSE(Shown("QuestUI/panel"));
    EXPECT_EQ(Quest(), json({{"id", 3}, {"percent", 0}}));
    // The new quest stands at zero, so the next round of the tip area has to leave the tip hidden.
    Advance(0.6);
    EXPECT_FALSE(Shown("QuestTipUI/questPanel"));
}

// The usual task button must lead to the quest panel and not to the task page. With 3 of 10 done,
// the panel shows the progress without a claim button, and closing it leaves the quest as it was.
TEST_F(QuestTips, InTheNewTaskModeTheTaskButtonOpensTheQuestPanel) {
    PlacePieces(2, 1);
    StoreQuest(4, 3);  // "Open 10 boxes"
    StartInNewTaskMode();
    Tap("OpenTask");
    ASSERT_TRUE(Shown("QuestUI/panel"));
    EXPECT_FALSE(Shown("TaskUI/page"));
    EXPECT_EQ(TextOf("QuestUI/text"), "Open 10 boxes");
    EXPECT_EQ(TextOf("QuestUI/progressText"), "3/10");
    EXPECT_FALSE(Shown("QuestUI/claimBtn"));
    EXPECT_TRUE(Shown("QuestUI/currentMark"));
    EXPECT_TRUE(Shown("QuestUI/border0"));
    EXPECT_FALSE(Shown("QuestUI/border1"));
    Tap("QuestUI/Close");
    EXPECT_FALSE(Shown("QuestUI/panel"));
    EXPECT_EQ(Quest(), json({{"id", 4}, {"percent", 3}}));
}

// Makes the page's remembered income and the current income differ, then claims through the tip to
// see which of them is used.
TEST_F(QuestTips, TheAchievementTipPaysWhatThePageWouldPayOnTheIncomeAtTheClaim) {
    PlacePieces(2, 1);
    // Enough to make an achievement claimable, which is what brings up the achievement tip.
    record().discoverRebuild = 5;
    StartInNewTaskMode();
    // The page, once opened, keeps the income of that moment as its base.
    Tap("OpenAchi");
    const std::int64_t before = city().GetIncrease();
    ASSERT_EQ(AchievementUI::increase, before);
    Tap("AchievementUI/Close");
    // The new piece raises the city's income, so the value remembered by the page is now out of
    // date.
    WaitForNextBox();
    const std::int64_t now = city().GetIncrease();
    ASSERT_GT(now, before);
    Advance(2.0);
    ASSERT_TRUE(Shown("QuestTipUI/achiPanel"));

    Tap("QuestTipUI/achiPanel");
    // The reward is 120 times the income, doubled. If the income rose from 10 to 12, the payment
    // would be 2880, and the 2400 based on the old value must not appear.
    EXPECT_EQ(Paid(120 * now * 2), 1);
    EXPECT_EQ(Paid(120 * before * 2), 0);
    // The claim is saved, so the same step cannot be offered again; the second check on the tip
    // below relies on this.
    EXPECT_EQ(engine::Prefs().GetInt("Shanghai_achi_1001", 0), 1);
    EXPECT_FALSE(Shown("QuestTipUI/achiPanel"));
    Advance(1.0);
    EXPECT_FALSE(Shown("QuestTipUI/achiPanel")) << "nothing else can be claimed";
}

TEST_F(QuestTips, TheTipAreaStopsAskingAfterTheSixthNoAndStaysIdle) {
    // The tip area counts its asks from the board's start, under the launch page too.
    passLaunchPage = false;
    PlacePieces(2, 1);
    // Together with the finished quest below, this gives both tips a reason to show, so only the
    // ended asking can keep them hidden.
    record().discoverRebuild = 5;
    StoreQuest(1, 3);
    Start();
    // After 3 s the six asks are not used up yet; 5 s later they are, and the tip area has stopped
    // without ever looping.
    Advance(3.0);
    EXPECT_TRUE(tips().asking());
    Advance(5.0);
    EXPECT_FALSE(tips().asking());
    EXPECT_FALSE(tips().looping());
    // A yes after the sixth no comes too late.
    experiments_.newTaskMode = true;
    installed_.emplace(Install<Experiments>(experiments_));
    Advance(3.0);
    EXPECT_FALSE(tips().looping());
    EXPECT_FALSE(Shown("QuestTipUI/achiPanel"));
    EXPECT_FALSE(Shown("QuestTipUI/questPanel"));
}

}  // namespace
}  // namespace wumble::testing
