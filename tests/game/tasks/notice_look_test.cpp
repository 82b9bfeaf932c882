/*
 * Opens the notice dialog over a home screen, once per case in a new virtual-clock runtime, saves
 * the frame as a PNG and judges it by three sampled pixels. A case supplies a function that opens
 * one form; the loop then steps frames so that the dialog can settle before the picture is taken.
 * The panel and button sample points come from the dialog's own transforms, so they follow forms
 * of different heights, while the corner point is fixed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/time.hpp"
#include "engine/resources/resources.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/graphic.hpp"
#include "game/art/art.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/tasks/notice_ui.hpp"

namespace wumble {
namespace {

// Draws each notice form with the game's art into /tmp (for looking at) and checks the drawing:
// the backdrop darkens the screen, the panel is bright, the confirm button is green when it
// reacts and grey when it does not.
TEST(NoticeLook, DrawsEveryForm) {
    struct Case {
        const char* file;
        void (*open)();
        bool greenButton;
    };
    const Case cases[] = {
        {"/tmp/wumble_notice_video.png", [] { NoticeUI::OpenVideoNotReady(); }, true},
        {"/tmp/wumble_notice_video_ru.png",
         [] {
             WumbleStaticDataManager::Instance().CurrentLanguage(Lang::ru);
             NoticeUI::OpenConfirm("Engagement with AD will not be rewarded extra.", "Notice", {},
                                   {}, true);
             // The language sits in a singleton shared with the later cases, so it goes back to
             // English as soon as the dialog has been asked for.
             WumbleStaticDataManager::Instance().CurrentLanguage(Lang::en);
         },
         true},
        {"/tmp/wumble_notice_levelup.png",
         [] { NoticeUI::OpenShortNotice("Unlock a new pond", "Level up!", {}, true); }, true},
        {"/tmp/wumble_notice_nocontent.png",
         [] { NoticeUI::OpenNoContentNotice("Level up!", {}, true); }, true},
        {"/tmp/wumble_notice_confirm_off.png",
         [] {
             NoticeUI::OpenConfirm("There aren't enough kenny.", "I'm sorry, master.", {}, {},
                                   false);
         },
         false},
    };
    RegisterAllSprites();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The clock is a singleton that outlives the runtime, so it is reset before the next
        // runtime is built.
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        engine::Runtime runtime(options);
        RegisterNoticeUITemplate(runtime.scene());
        // The home screen behind the dialog, to see the backdrop dim it.
        engine::GameObject& home = runtime.scene().CreateObject("Home");
        // The image has to cover the pixel at (5, 5), because the dimming check below samples it.
        home.transform().pivot({0, 0});
        home.transform().size({720, 1280});
        auto& back = home.AddComponent<engine::Image>();
        back.sprite(*engine::Resources::Instance().LoadSprite(sprites::kMainBackground));
        runtime.StepVirtualFrame();
        c.open();
        for (int i = 0; i < 40; ++i) {
            runtime.StepVirtualFrame();
        }
        NoticeUI* notice = NoticeUI::instance();
        ASSERT_NE(notice, nullptr);
        const engine::Bitmap& frame = runtime.RenderFrame();
        ASSERT_TRUE(runtime.Screenshot(c.file));
        const auto at = [&frame](engine::Vec2 p) {
            return frame.row(static_cast<int>(p.y))[static_cast<int>(p.x)];
        };
        const auto corner = at({5, 5});
        // The sum stands for an average channel below 90: a pixel of 80, 90, 70 adds up to 240 and
        // passes the limit of 270.
        EXPECT_LT(corner.r + corner.g + corner.b, 3 * 90);  // dimmed
        const engine::Rect panel = notice->panel->transform().WorldRect();
        // A fifth of the way across and 45 percent down: on a panel 600 wide the point lies 120
        // from its left edge.
        const auto inside = at({panel.x + panel.width * 0.2f, panel.y + panel.height * 0.45f});
        EXPECT_GT(inside.r + inside.g + inside.b, 3 * 170);  // the light panel
        const auto button =
            at(notice->confirmBtn->transform().WorldCenter() + engine::Vec2{-90, 0});
        if (c.greenButton) {
            // Only the lead of green over red counts: with red at 100, green has to be at least
            // 131.
            EXPECT_GT(button.g, button.r + 30);
        } else {
            EXPECT_LT(std::abs(int(button.g) - int(button.r)), 30);
        }
    }
}

}  // namespace
}  // namespace wumble
