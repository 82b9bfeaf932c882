/*
 * Checks when the red dot on a button lights up, by running the component in a virtual-clock
 * runtime with doubles for the services it reads. Tests set a condition on a double, the city or
 * the board, create a dot with the fixture's helper and step time while watching whether the dot
 * object is active. The types fall into those that poll a condition about once a second and those
 * that flash after a long wait; shop does both. Further tests cover the experiment switch, the end
 * of the routines and the phone entrance.
 */
#include "game/tasks/red_dot_item.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/merge_manager.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble {
namespace {

using Type = RedDotItem::RedDotType;

// The shared test world (its own city manager, every service at its null object) with the
// features behind the buttons as doubles, in a runtime on a virtual clock.
class RedDotTest : public ::testing::Test {
  public:
    RedDotTest() {
        engine::Time::Instance().Reset();
        runtime_ = test::VirtualRuntime(1'800'000'000'000);
    }
    // The runtime is dropped first, so the scene ends while the world, the doubles and their
    // installed handles still exist.
    ~RedDotTest() override { runtime_.reset(); }
    RedDotTest(const RedDotTest&) = delete;
    RedDotTest& operator=(const RedDotTest&) = delete;

    // Shanghai shows news: the player is in Guangzhou and left Shanghai with no free slot, long
    // ago (or Shanghai shows none: no slot count was kept).
    void ShanghaiHasNews(bool news) {
        // Created on the first call only; later calls in the same test just switch the news on or
        // off.
        if (HouseSpawner::instance == nullptr) {
            // The spawner's interval, without the spawner running.
            HouseSpawner& spawner =
                runtime_->scene().CreateObject("HouseSpawner").AddComponent<HouseSpawner>();
            // Only the interval is needed, so the component is disabled to keep it from adding
            // boxes to the board.
            spawner.enabled(false);
            spawner.timeToSpawnNewChest = 10.0f;
        }
        // Skipped when the player is already there, so that switching the news does not repeat the
        // city change.
        if (world_.city().currentCityName() != "Guangzhou") {
            world_.city().ChangeCity("Guangzhou");
        }
        engine::PrefStore& store = world_.store();
        // Time zero lies so far before the runtime's clock that the spawn interval has long
        // passed.
        store.SetString("LAST_STOP_TIMEShanghai", engine::Clock::Instance().FormatLocal(0));
        if (news) {
            store.SetInt("FREE_ITEM_SLOT_BEFORE_CITY_CHANGEShanghai", 0);
        } else {
            // A missing key means no news, whereas a stored 0 means that the city was left full.
            store.DeleteKey("FREE_ITEM_SLOT_BEFORE_CITY_CHANGEShanghai");
        }
    }
    // A board with `free` free slots.
    void BoardWithFreeSlots(std::int32_t free) {
        if (board_ == nullptr) {
            board_ = &runtime_->scene().CreateObject("MergeManager").AddComponent<MergeManager>();
        }
        while (static_cast<std::int32_t>(board_->itemSlots.size()) < free) {
            // Numbering starts at 20 and follows the list size, so an empty board gets 20, 21 and
            // 22 for three free slots.
            const auto index = static_cast<std::int32_t>(board_->itemSlots.size()) + 20;
            ItemSlot& slot = runtime_->scene()
                                 .CreateObject("ItemSlot" + std::to_string(index))
                                 .AddComponent<ItemSlot>();
            slot.index = index;
            board_->itemSlots.push_back(&slot);
        }
        // Only the pointers are dropped, and the slot objects stay in the scene. Going from 3 to 0
        // and back to 3 therefore makes three new objects with the same names and indices as
        // before.
        while (static_cast<std::int32_t>(board_->itemSlots.size()) > free) {
            board_->itemSlots.pop_back();
        }
    }

    RedDotItem& MakeDot(Type type) {
        engine::GameObject& button = runtime_->scene().CreateObject("Button");
        engine::GameObject& dot = button.CreateChild("RedDot");
        // The dot starts hidden, so a lit one must have been turned on by the component.
        dot.SetActive(false);
        auto& item = button.AddComponent<RedDotItem>(type);
        // Set right after the component is added and before any frame is stepped, so its routines
        // find the dot.
        item.redDot.Reset(&dot);
        dot_ = &dot;
        return item;
    }
    void RunFor(double seconds) {
        const double end = engine::Time::Instance().time() + seconds;
        while (engine::Time::Instance().time() < end - 1e-9) {
            runtime_->StepVirtualFrame();
        }
    }
    // The game times at which the dot turned on or off, over `seconds`.
    std::vector<std::pair<double, bool>> Watch(double seconds) {
        std::vector<std::pair<double, bool>> changes;
        // The starting state is not recorded, only changes from it. A change gets the time after
        // its frame, so it can be up to one frame late.
        bool last = dot_->activeSelf();
        const double end = engine::Time::Instance().time() + seconds;
        while (engine::Time::Instance().time() < end - 1e-9) {
            runtime_->StepVirtualFrame();
            if (dot_->activeSelf() != last) {
                last = dot_->activeSelf();
                changes.emplace_back(engine::Time::Instance().time(), last);
            }
        }
        return changes;
    }

    test::GameWorld world_{[] {
        test::WorldOptions options;
        // The world must not install a clock of its own, or the stored times and the runtime would
        // run on different ones.
        options.manualClock = false;  // the runtime's virtual clock
        return options;
    }()};
    test::ExperimentsDouble experiments;
    test::BoostsDouble boosts;
    test::TasksDouble tasks;
    test::ShopDouble shop;
    std::unique_ptr<engine::Runtime> runtime_;
    // Points at the most recently made dot, which the scene owns, so it must not be used once that
    // button is destroyed.
    engine::GameObject* dot_ = nullptr;

  private:
    // The handles come after the doubles in the class, so they are released before the objects
    // they refer to.
    ServiceHandle<Experiments> experimentsInstalled_ = Install<Experiments>(experiments);
    ServiceHandle<Boosts> boostsInstalled_ = Install<Boosts>(boosts);
    ServiceHandle<Tasks> tasksInstalled_ = Install<Tasks>(tasks);
    ServiceHandle<Shop> shopInstalled_ = Install<Shop>(shop);
    // Owned by the scene, and null until a test first asks for a board.
    MergeManager* board_ = nullptr;
};

struct PollCase {
    const char* name;
    Type type;
    // Makes the condition behind the button true or false.
    std::function<void(RedDotTest&, bool)> set;
};

class RedDotPollTest : public RedDotTest, public ::testing::WithParamInterface<PollCase> {};

// Takes the condition from off to on and back to off, because a dot that only ever turned on would
// pass a shorter test.
TEST_P(RedDotPollTest, FollowsItsConditionWithinASecond) {
    const PollCase& c = GetParam();
    c.set(*this, false);
    MakeDot(c.type);
    RunFor(1.5);
    EXPECT_FALSE(dot_->activeSelf());
    c.set(*this, true);
    // A change can fall just after a poll, so the dot may take a full second to follow. The extra
    // 0.02 s leaves room for the frame in which it does.
    RunFor(1.02);
    EXPECT_TRUE(dot_->activeSelf());
    c.set(*this, false);
    RunFor(1.02);
    EXPECT_FALSE(dot_->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Types, RedDotPollTest,
    ::testing::Values(
        PollCase{"Task", Type::task, [](RedDotTest& dots, bool on) { dots.tasks.taskRedDot = on; }},
        PollCase{"Achievement", Type::achi,
                 [](RedDotTest& dots, bool on) { dots.tasks.achievementRedDot = on; }},
        PollCase{"City", Type::city_shanghai,
                 [](RedDotTest& dots, bool on) { dots.ShanghaiHasNews(on); }},
        PollCase{"Shop", Type::shop, [](RedDotTest& dots, bool on) { dots.shop.redDot = on; }},
        // Full board: lit while no auto-merge boost runs.
        PollCase{"AutoMergeEnds", Type::auto_merge,
                 [](RedDotTest& dots, bool on) {
                     // The board stays full throughout, so the boost alone decides; the flag is
                     // inverted because a running boost keeps the dot dark.
                     dots.BoardWithFreeSlots(0);
                     dots.boosts.autoMerge = !on;
                 }},
        // No boost: lit while the board has no free slot.
        PollCase{"BoardFills", Type::auto_merge,
                 [](RedDotTest& dots, bool on) { dots.BoardWithFreeSlots(on ? 0 : 3); }}),
    [](const ::testing::TestParamInfo<PollCase>& caseInfo) { return caseInfo.param.name; });

// Sets up reasons for a dot to light and expects it to stay dark. Task and double income are held
// back by the experiment value 0, while city_guangzhou stays dark even with the value 1.
TEST_F(RedDotTest, SwitchedOffByTheExperimentOrNeverUpdated) {
    struct Case {
        Type type;
        std::int32_t divRedDot;
    };
    for (const Case c :
         {Case{Type::task, 0}, Case{Type::city_guangzhou, 1}, Case{Type::double_income, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        experiments.redDot = c.divRedDot;
        tasks.taskRedDot = true;
        ShanghaiHasNews(true);
        // Above both flash thresholds, 6 for the shop and 5 for double income, so too little
        // progress cannot be what keeps the dot dark.
        world_.city().currentCity().discoverRebuild = 10;
        MakeDot(c.type);
        // Longer than the 30 s wait before a first flash, so a flash that was not switched off
        // would have begun.
        RunFor(40.0);
        EXPECT_FALSE(dot_->activeSelf());
    }
}

struct FlashCase {
    const char* name;
    Type type;
    // The cases sit on both sides of the limit: the shop flashes from 6 and double income from 5.
    std::int32_t discoverRebuild;
    bool doubleIncomeRuns;
    bool flashes;
};

class RedDotFlashTest : public RedDotTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(RedDotFlashTest, FlashesForThreeSecondsEveryThirty) {
    const FlashCase& c = GetParam();
    world_.city().currentCity().discoverRebuild = c.discoverRebuild;
    boosts.doubleCoin = c.doubleIncomeRuns;
    MakeDot(c.type);
    const double start = engine::Time::Instance().time();
    // 70 s takes in two full flashes and ends before a third could start at 90 s.
    const auto changes = Watch(70.0);
    if (!c.flashes) {
        EXPECT_TRUE(changes.empty());
        return;
    }
    // The count starts again when the flash begins.
    const double nominal[] = {30, 33, 60, 63};
    // Stops the test on a wrong count, as the loop below reads four entries by index.
    ASSERT_EQ(changes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(changes[i].second, i % 2 == 0) << i;
        // The tolerance takes up the whole-frame steps, which can push a change slightly past its
        // nominal time.
        EXPECT_NEAR(changes[i].first - start, nominal[i], 0.1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Idle, RedDotFlashTest,
    ::testing::Values(FlashCase{"Shop", Type::shop, 6, false, true},
                      FlashCase{"ShopTooEarly", Type::shop, 5, false, false},
                      FlashCase{"DoubleIncome", Type::double_income, 5, false, true},
                      FlashCase{"DoubleIncomeTooEarly", Type::double_income, 4, false, false},
                      FlashCase{"DoubleIncomeRunning", Type::double_income, 5, true, false}),
    [](const ::testing::TestParamInfo<FlashCase>& caseInfo) { return caseInfo.param.name; });

// The routines run on a shared host and not on the button itself, so destroying the button does
// not remove them by itself; they have to end or they would go on for a dot that is gone.
TEST_F(RedDotTest, ADestroyedDotEndsItsRoutines) {
    tasks.taskRedDot = true;
    RedDotItem& item = MakeDot(Type::task);
    RunFor(0.5);
    ASSERT_TRUE(dot_->activeSelf());
    engine::RoutineRunner& host = RedDotRoutineHost::Instance().routines();
    EXPECT_EQ(host.Count(), 1u);
    engine::Destroy(item.gameObject());
    // Longer than the one-second poll, so a routine that notices the loss only at its next turn
    // has also finished.
    RunFor(1.5);
    EXPECT_EQ(host.Count(), 0u);
}

TEST_F(RedDotTest, PhoneEntranceHidesBothDots) {
    RedDotItem& item = MakeDot(Type::promotion_phone);
    engine::GameObject& small = runtime_->scene().CreateObject("SmallDot");
    engine::GameObject& phone = runtime_->scene().CreateObject("Phone");
    item.phoneSmallRedDot.Reset(&small);
    item.phoneSelf.Reset(&phone);
    // Lit by hand first, so that the check below shows the update turned it off.
    dot_->SetActive(true);
    item.UpdatePhoneRedDot();
    EXPECT_FALSE(dot_->activeSelf());
    EXPECT_FALSE(small.activeSelf());
    RunFor(0.3);
    // A scale above 1 after 0.3 s shows that the update also set the phone object growing.
    EXPECT_GT(phone.transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace wumble
