/*
 * Raises notices the way the board does, through the seam objects, and checks that the wiring
 * turns them into the right form of the notice dialog. The fixture builds a runtime, registers the
 * dialog template and installs the seams; each case then calls one seam function, and the test
 * reads the open dialog's texts, height and decoration. The seams are global, so the fixture puts
 * them back to their defaults afterwards.
 */
#include "game/tasks/notice_wiring.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/board_seams.hpp"
#include "game/tasks/notice_ui.hpp"
#include "game/tasks/tasks_seams.hpp"
#include "game/ui/ui_seams.hpp"

namespace wumble {
namespace {

struct WiredCase {
    const char* name;
    std::function<void()> raise;  // what the board does
    std::string title;
    std::string content;
    // Shows which form the wiring chose: 400 for no content, 500 for short and 540 for regular.
    float height;
    // Whether Stars is shown, which is expected only for the notices titled "Level up!".
    bool positive;
};

class NoticeWiringTest : public ::testing::TestWithParam<WiredCase> {
  protected:
    NoticeWiringTest() {
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
        RegisterNoticeUITemplate(runtime_->scene());
        // Comes after the template is registered, so that a raised notice has a dialog to open.
        InstallNoticeSeams();
    }
    // Assigning fresh objects removes the installed handlers, so none reaches a later test. This
    // runs before the runtime member is destroyed.
    ~NoticeWiringTest() override {
        BoardSeams::Instance() = BoardSeams{};
        UISeams::Instance() = UISeams{};
        TasksSeams::Instance() = TasksSeams{};
    }
    std::unique_ptr<engine::Runtime> runtime_;
};

// The dialog must be open as soon as the seam call returns, since no frame is stepped in between.
TEST_P(NoticeWiringTest, BoardNoticesOpenTheNoticeDialog) {
    const WiredCase& c = GetParam();
    c.raise();
    NoticeUI* notice = NoticeUI::instance();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isOpen());
    EXPECT_EQ(notice->title->text(), c.title);
    EXPECT_EQ(notice->content->text(), c.content);
    EXPECT_FLOAT_EQ(notice->panel->transform().size().y, c.height);
    EXPECT_EQ(notice->Stars->activeSelf(), c.positive);
}

INSTANTIATE_TEST_SUITE_P(
    Board, NoticeWiringTest,
    ::testing::Values(
        WiredCase{"LevelUp", [] { BoardSeams::Instance().GBUIManager.ShowNotice("Level up!", ""); },
                  "Level up!", "", 400, true},
        WiredCase{"LevelUpUnlocksASlot",
                  [] {
                      // The content comes first and the title second here, the reverse of
                      // ShowNotice. Swapping them would still compile, as both are strings.
                      BoardSeams::Instance().GBUIManager.ShowShortNotice("Unlock a new pond",
                                                                         "Level up!");
                  },
                  "Level up!", "Unlock a new pond", 500, true},
        WiredCase{"ExtraSlotVideoFailed",
                  [] {
                      BoardSeams::Instance().GBUIManager.ShowNotice(
                          "Umm...", "Sorry, the video is not ready, please try again later.");
                  },
                  "Umm...", "Sorry, the video is not ready, please try again later.", 540, false},
        WiredCase{"FullBoard",
                  [] {
                      BoardSeams::Instance().GBUIManager.ShowShortNotice(
                          "There aren't enough pond.", "I'm sorry, master.");
                  },
                  "I'm sorry, master.", "There aren't enough pond.", 500, false},
        // No board in this scene: no slot can be bought, so the router's tip is the notice.
        WiredCase{"NoSlotTip", [] { BoardSeams::Instance().RouterManager.ShowNoSlotTip(); },
                  "I'm sorry, master.", "There aren't enough kenny.", 500, false}),
    [](const ::testing::TestParamInfo<WiredCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace wumble
