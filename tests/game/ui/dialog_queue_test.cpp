/*
 * Drives dialogs through the GBUIManager queue on a virtual clock and checks when they open, with
 * which arguments, and what the manager reports in between. ProbeDialog records what reaches
 * OnOpenUI, while the tests steer it through OpenUI and CloseUI. One fixture puts three probes in
 * a scene, and the parameterized suite replays timed requests and closes on them. The clock and
 * the manager are singletons shared by the tests, and time moves on as frames are stepped.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/ui/base_ui.hpp"
#include "game/ui/gb_ui_manager.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble {
namespace {

// A queued dialog that notes the game time of each opening and the arguments it got.
class ProbeDialog final : public BaseUI {
  public:
    std::vector<double> openedAt;
    std::vector<Arguments> opened;

  protected:
    void OnOpenUI(const Arguments& args) override {
        openedAt.push_back(engine::Time::Instance().time());
        opened.push_back(args);
    }
};

class DialogQueueTest : public ::testing::Test {
  protected:
    // The clock is reset before the runtime exists, and one frame runs before the test body
    // begins. The pointers in dialogs_ only observe components of the runtime's scene, so they
    // must not be used once their object is destroyed.
    DialogQueueTest() {
        engine::Time::Instance().Reset();
        runtime_ = test::VirtualRuntime(1'800'000'000'000);
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& o = runtime_->scene().CreateObject("Dialog" + std::to_string(i));
            dialogs_.push_back(&o.AddComponent<ProbeDialog>());
        }
        runtime_->StepVirtualFrame();
    }

    // Steps whole frames until the clock reaches the given time. A time already reached runs none,
    // which lets several steps share one frame. The 1e-9 keeps a sum of frame times that lands a
    // hair short from costing an extra frame.
    void RunUntil(double seconds) {
        while (engine::Time::Instance().time() < seconds - 1e-9) {
            runtime_->StepVirtualFrame();
        }
    }

    std::unique_ptr<engine::Runtime> runtime_;
    std::vector<ProbeDialog*> dialogs_;
};

enum class Act { Request, Close };
struct Step {
    double at;
    Act act;
    int dialog;
};
struct QueueCase {
    const char* name;
    std::vector<Step> steps;
    // Nominal opening times per dialog (empty: never opens); an opening may come up to two
    // frames later, as waits end on frame boundaries.
    std::vector<std::vector<double>> opens;
};

class QueueTimingTest : public DialogQueueTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueTimingTest, OpensAtTheExpectedTimes) {
    const QueueCase& c = GetParam();
    for (const Step& step : c.steps) {
        RunUntil(step.at);
        if (step.act == Act::Request) {
            dialogs_[step.dialog]->OpenUI({std::any(step.dialog)});
        } else {
            dialogs_[step.dialog]->CloseUI();
        }
    }
    // Three more seconds outlast the 0.6 s wait behind the table's times, so a surplus opening
    // would still show up in the count.
    RunUntil(c.steps.back().at + 3.0);
    constexpr double kSlack = 2.0 / 60.0 + 1e-6;
    for (std::size_t d = 0; d < c.opens.size(); ++d) {
        const auto& got = dialogs_[d]->openedAt;
        // A wrong count must stop the test here, because the loop below indexes the expected times
        // by the recorded ones.
        ASSERT_EQ(got.size(), c.opens[d].size()) << "dialog " << d;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_GE(got[k], c.opens[d][k] - 1e-6) << "dialog " << d << " opening " << k;
            EXPECT_LE(got[k], c.opens[d][k] + kSlack) << "dialog " << d << " opening " << k;
        }
    }
}

// The times follow from a wait of 0.6 s after a close: closing at 1.0 opens the next dialog at
// 1.6. A request at 1.3 joins that wait and still opens at 1.6, while a second close at 1.3 moves
// the opening to 1.9. The names become test name suffixes, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Queue, QueueTimingTest,
    ::testing::Values(
        QueueCase{"ThreeInOneFrame",
                  {{0.5, Act::Request, 0},
                   {0.5, Act::Request, 1},
                   {0.5, Act::Request, 2},
                   {1.0, Act::Close, 0},
                   {2.0, Act::Close, 1}},
                  {{0.5}, {1.6}, {2.6}}},
        QueueCase{"RequestDuringTheWaitOpensWhenItEnds",
                  {{0.5, Act::Request, 0}, {1.0, Act::Close, 0}, {1.3, Act::Request, 1}},
                  {{0.5}, {1.6}, {}}},
        QueueCase{"RequestAfterTheWaitOpensAtOnce",
                  {{0.5, Act::Request, 0}, {1.0, Act::Close, 0}, {2.0, Act::Request, 1}},
                  {{0.5}, {2.0}, {}}},
        QueueCase{"CloseOfAWaitingDialogChangesNothing",
                  {{0.5, Act::Request, 0},
                   {0.5, Act::Request, 1},
                   {1.0, Act::Close, 1},
                   {2.0, Act::Close, 0}},
                  {{0.5}, {2.6}, {}}},
        QueueCase{"SecondCloseDuringTheWaitRestartsIt",
                  {{0.5, Act::Request, 0},
                   {0.5, Act::Request, 1},
                   {1.0, Act::Close, 0},
                   {1.3, Act::Close, 0}},
                  {{0.5}, {1.9}, {}}},
        QueueCase{"SameDialogTwiceOpensTwice",
                  {{0.5, Act::Request, 0}, {0.5, Act::Request, 0}, {1.0, Act::Close, 0}},
                  {{0.5, 1.6}, {}, {}}}),
    [](const ::testing::TestParamInfo<QueueCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(DialogQueueTest, RepeatedRequestsKeepTheirOwnArguments) {
    dialogs_[0]->OpenUI({std::any(std::string("first"))});
    dialogs_[0]->OpenUI({std::any(std::string("second"))});
    // The first request opens inside the OpenUI call, with no frame in between.
    ASSERT_EQ(dialogs_[0]->opened.size(), 1u);
    dialogs_[0]->CloseUI();
    RunUntil(engine::Time::Instance().time() + 1.0);
    ASSERT_EQ(dialogs_[0]->opened.size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(dialogs_[0]->opened[0].at(0)), "first");
    EXPECT_EQ(std::any_cast<std::string>(dialogs_[0]->opened[1].at(0)), "second");
    EXPECT_TRUE(dialogs_[0]->Args().empty());
}

TEST_F(DialogQueueTest, CloseOfANonCurrentDialogLeavesTheQueueAlone) {
    dialogs_[0]->OpenUI({});
    dialogs_[1]->OpenUI({});
    GBUIManager& manager = GBUIManager::Instance();
    dialogs_[1]->CloseUI();
    dialogs_[2]->CloseUI();
    EXPECT_EQ(manager.current(), dialogs_[0]);
    // Two requests give a count of 1, as the open dialog is not counted as pending.
    EXPECT_EQ(manager.pendingCount(), 1u);
    EXPECT_FALSE(manager.waitingToOpenNext());
}

TEST_F(DialogQueueTest, OpenDialogNameFollowsTheOpenDialog) {
    EXPECT_EQ(GBUIManager::OpenDialogName(), std::nullopt);
    dialogs_[0]->OpenUI({});
    EXPECT_EQ(GBUIManager::OpenDialogName(), std::optional<std::string>("ProbeDialog"));
    dialogs_[0]->CloseUI();
    // The name goes away at the close itself, before the wait has run out.
    EXPECT_EQ(GBUIManager::OpenDialogName(), std::nullopt);
    RunUntil(engine::Time::Instance().time() + 1.0);
    EXPECT_EQ(GBUIManager::Instance().current(), nullptr);
}

TEST_F(DialogQueueTest, DestroyedDialogsDoNotStallTheQueue) {
    dialogs_[0]->OpenUI({});
    dialogs_[1]->OpenUI({});
    dialogs_[2]->OpenUI({});
    // The waiting one is skipped; the open one counts as closed once it is gone.
    engine::Destroy(dialogs_[1]->gameObject());
    engine::Destroy(dialogs_[0]->gameObject());
    ProbeDialog* third = dialogs_[2];
    const double gone = engine::Time::Instance().time();
    // One second is shorter than two waits of 0.6 s, so the skipped dialog may not cost a wait of
    // its own.
    RunUntil(gone + 1.0);
    ASSERT_EQ(third->openedAt.size(), 1u);
    EXPECT_GE(third->openedAt[0], gone + GBUIManager::kOpenNextDelay - 1e-6);
    EXPECT_LE(third->openedAt[0], gone + GBUIManager::kOpenNextDelay + 3.0 / 60.0);
}

}  // namespace
}  // namespace wumble
