#include "game/tasks/red_dot_item.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/tasks/tasks_seams.hpp"

namespace wumble {
namespace {

using Type = RedDotItem::RedDotType;

class RedDotTest : public ::testing::Test {
  protected:
    RedDotTest() {
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        options.virtualStartUtcMs = 1'800'000'000'000;
        runtime_ = std::make_unique<engine::Runtime>(options);
        TasksSeams::Instance() = TasksSeams{};
    }
    ~RedDotTest() override { TasksSeams::Instance() = TasksSeams{}; }

    RedDotItem& MakeDot(Type type) {
        engine::GameObject& button = runtime_->scene().CreateObject("Button");
        engine::GameObject& dot = button.CreateChild("RedDot");
        dot.SetActive(false);
        auto& item = button.AddComponent<RedDotItem>(type);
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

    std::unique_ptr<engine::Runtime> runtime_;
    engine::GameObject* dot_ = nullptr;
};

struct PollCase {
    const char* name;
    Type type;
    // Makes the condition behind the button true or false.
    std::function<void(TasksSeams&, const bool&)> bind;
};

class RedDotPollTest : public RedDotTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(RedDotPollTest, FollowsItsConditionWithinASecond) {
    const PollCase& c = GetParam();
    bool waiting = false;
    c.bind(TasksSeams::Instance(), waiting);
    MakeDot(c.type);
    RunFor(1.5);
    EXPECT_FALSE(dot_->activeSelf());
    waiting = true;
    RunFor(1.02);
    EXPECT_TRUE(dot_->activeSelf());
    waiting = false;
    RunFor(1.02);
    EXPECT_FALSE(dot_->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Types, RedDotPollTest,
    ::testing::Values(PollCase{"Task", Type::task,
                               [](TasksSeams& s, const bool& on) {
                                   s.TaskManager.ShouldShowRedDot = [&on] { return on; };
                               }},
                      PollCase{"Achievement", Type::achi,
                               [](TasksSeams& s, const bool& on) {
                                   s.AchievementManager.shouldDisplayRedDot = [&on] { return on; };
                               }},
                      PollCase{"City", Type::city_shanghai,
                               [](TasksSeams& s, const bool& on) {
                                   s.CityManager.shouldShowRedDot = [&on](std::string_view city) {
                                       return on && city == "Shanghai";
                                   };
                               }},
                      PollCase{"Shop", Type::shop,
                               [](TasksSeams& s, const bool& on) {
                                   s.ShopManager.shouldDisplayRedDot = [&on] { return on; };
                               }},
                      // Full board: lit while no auto-merge boost runs.
                      PollCase{"AutoMergeEnds", Type::auto_merge,
                               [](TasksSeams& s, const bool& on) {
                                   s.MergeManager.GetFreeItemSlotCount = [] { return 0; };
                                   s.BuffManager.IsAutoMerge = [&on] { return !on; };
                               }},
                      // No boost: lit while the board has no free slot.
                      PollCase{"BoardFills", Type::auto_merge,
                               [](TasksSeams& s, const bool& on) {
                                   s.MergeManager.GetFreeItemSlotCount = [&on] {
                                       return on ? 0 : 3;
                                   };
                               }}),
    [](const ::testing::TestParamInfo<PollCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(RedDotTest, SwitchedOffByTheExperimentOrNeverUpdated) {
    struct Case {
        Type type;
        std::int32_t divRedDot;
    };
    for (const Case c :
         {Case{Type::task, 0}, Case{Type::city_guangzhou, 1}, Case{Type::double_income, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TasksSeams& seams = TasksSeams::Instance();
        seams.ABTestHelper.DIV_RED_DOT = [c] { return c.divRedDot; };
        seams.TaskManager.ShouldShowRedDot = [] { return true; };
        seams.CityManager.shouldShowRedDot = [](std::string_view) { return true; };
        seams.CityManager.discoverRebuild = [] { return 10; };
        MakeDot(c.type);
        RunFor(40.0);
        EXPECT_FALSE(dot_->activeSelf());
    }
}

struct FlashCase {
    const char* name;
    Type type;
    std::int32_t discoverRebuild;
    bool doubleIncomeRuns;
    bool flashes;
};

class RedDotFlashTest : public RedDotTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(RedDotFlashTest, FlashesForThreeSecondsEveryThirty) {
    const FlashCase& c = GetParam();
    TasksSeams& seams = TasksSeams::Instance();
    seams.CityManager.discoverRebuild = [&c] { return c.discoverRebuild; };
    seams.DoubleIncome.IsDoubleCoin = [&c] { return c.doubleIncomeRuns; };
    MakeDot(c.type);
    const double start = engine::Time::Instance().time();
    const auto changes = Watch(70.0);
    if (!c.flashes) {
        EXPECT_TRUE(changes.empty());
        return;
    }
    // The count starts again when the flash begins.
    const double nominal[] = {30, 33, 60, 63};
    ASSERT_EQ(changes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(changes[i].second, i % 2 == 0) << i;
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

TEST_F(RedDotTest, ADestroyedDotEndsItsRoutines) {
    TasksSeams::Instance().TaskManager.ShouldShowRedDot = [] { return true; };
    RedDotItem& item = MakeDot(Type::task);
    RunFor(0.5);
    ASSERT_TRUE(dot_->activeSelf());
    engine::RoutineRunner& host = RedDotRoutineHost::Instance().routines();
    EXPECT_EQ(host.Count(), 1u);
    engine::Destroy(item.gameObject());
    RunFor(1.5);
    EXPECT_EQ(host.Count(), 0u);
}

TEST_F(RedDotTest, PhoneEntranceHidesBothDots) {
    RedDotItem& item = MakeDot(Type::promotion_phone);
    engine::GameObject& small = runtime_->scene().CreateObject("SmallDot");
    engine::GameObject& phone = runtime_->scene().CreateObject("Phone");
    item.phoneSmallRedDot.Reset(&small);
    item.phoneSelf.Reset(&phone);
    dot_->SetActive(true);
    item.UpdatePhoneRedDot();
    EXPECT_FALSE(dot_->activeSelf());
    EXPECT_FALSE(small.activeSelf());
    RunFor(0.3);
    EXPECT_GT(phone.transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace wumble
