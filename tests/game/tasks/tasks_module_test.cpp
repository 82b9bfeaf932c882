// The board's notices and the router's no-slot tip, once the board's, the UI frame's and the
// tasks' entry points ran.
#include "game/tasks/tasks_module.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/console/command_registry.hpp"
#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/board_module.hpp"
#include "game/services/game_context.hpp"
#include "game/services/notices.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/tasks/notice_ui.hpp"
#include "game/ui/ui_module.hpp"
#include "tests/support/game_world.hpp"

namespace wumble {
namespace {

// One thing the board can raise, with the dialog it has to lead to.
struct WiredCase {
    // Serves as the test's name, so letters and digits only, and different in each case.
    const char* name;
    std::function<void()> raise;  // what the board does
    std::string title;
    std::string content;
    // The expected height of the dialog's panel, which varies with the kind of notice and its
    // text.
    float height;
    // Whether the stars are expected to be active.
    bool positive;
};

class NoticeWiringTest : public ::testing::TestWithParam<WiredCase> {
  protected:
    NoticeWiringTest() {
        // The clock is shared by the whole process, so it is reset before the runtime starts to
        // use it.
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
        context_.emplace(*runtime_, commands_, LaunchSettings{});
        InstallBoard(*context_);
        InstallUI(*context_);
        InstallTasks(*context_);
    }
    ~NoticeWiringTest() override {
        // The context refers to the runtime and has to go before it.
        context_.reset();
        runtime_.reset();
    }
    test::ServicesReset services_;
    engine::console::CommandRegistry commands_;
    std::unique_ptr<engine::Runtime> runtime_;
    // Optional because it needs a running runtime, which the constructor's body makes first.
    std::optional<GameContext> context_;
};

TEST_P(NoticeWiringTest, BoardNoticesOpenTheNoticeDialog) {
    const WiredCase& c = GetParam();
    // No frame is stepped after this call, so the dialog has to be open and filled in by the time
    // it returns.
    c.raise();
    NoticeUI* notice = NoticeUI::instance();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isOpen());
    EXPECT_EQ(notice->title->text(), c.title);
    EXPECT_EQ(notice->content->text(), c.content);
    EXPECT_FLOAT_EQ(notice->panel->transform().size().y, c.height);
    EXPECT_EQ(notice->Stars->activeSelf(), c.positive);
}

// The two calls take their texts in opposite order: `ShowNotice` has the title first,
// `ShowShortNotice` the content. Neither is told whether the notice is positive, yet the stars are
// expected for "Level up!" and not for the apologies. The short notices expect a height of 500;
// the others expect 400 with no content and 540 with the long sentence.
INSTANTIATE_TEST_SUITE_P(
    Board, NoticeWiringTest,
    ::testing::Values(
        WiredCase{"LevelUp", [] { Service<Notices>::Get().ShowNotice("Level up!", ""); },
                  "Level up!", "", 400, true},
        WiredCase{"LevelUpUnlocksASlot",
                  [] { Service<Notices>::Get().ShowShortNotice("Unlock a new pond", "Level up!"); },
                  "Level up!", "Unlock a new pond", 500, true},
        WiredCase{"ExtraSlotVideoFailed",
                  [] {
                      Service<Notices>::Get().ShowNotice(
                          "Umm...", "Sorry, the video is not ready, please try again later.");
                  },
                  "Umm...", "Sorry, the video is not ready, please try again later.", 540, false},
        WiredCase{"FullBoard",
                  [] {
                      // Differs from the router's tip in its last word only, so the content tells
                      // which of the two paths raised the dialog.
                      Service<Notices>::Get().ShowShortNotice("There aren't enough pond.",
                                                              "I'm sorry, master.");
                  },
                  "I'm sorry, master.", "There aren't enough pond.", 500, false},
        // No board in this scene: no slot can be bought, so the router's tip is the notice.
        WiredCase{"NoSlotTip",
                  [] { EXPECT_TRUE(Service<Screens>::Get().Open(ScreenId::NoSlotTip, {})); },
                  "I'm sorry, master.", "There aren't enough kenny.", 500, false}),
    [](const ::testing::TestParamInfo<WiredCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace wumble
