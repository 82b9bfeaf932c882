/*
 * Follows a toast message from the game's request to the screen. ToastUtils::show hands its text
 * to the current Android side and keeps a record that TakeShown empties, while a ToastView puts
 * one text on its panel and queues the others. The fixture runs the engine on a virtual clock, so
 * time passes for the view only when a test steps frames. The clock, the record and the Android
 * side are shared beyond a single test, which is why the fixture resets the first two before each
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/ui/toast_utils.hpp"
#include "platform/android/android_side.hpp"
#include "platform/android/desktop_android_side.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble {
namespace {

class ToastTest : public ::testing::Test {
  protected:
    ToastTest() {
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
        (void)ToastUtils::TakeShown();
    }
    ~ToastTest() override { runtime_.reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    // Counts at 60 frames per second and cuts off any fraction, so 1.0 gives 60 frames and 0.125
    // gives 7, not 7.5. Tests therefore add a few frames when they must be past a moment.
    static int FramesFor(float seconds) { return static_cast<int>(seconds * 60.0f); }

    // Declared before runtime_, so it exists before the runtime is built and is still there when
    // the runtime goes away.
    test::FakeAndroid android_;
    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(ToastTest, ShowGoesToTheAndroidSideAndIsRecordedOnce) {
    ToastUtils::show("Out of stock");
    ToastUtils::show("");  // nothing to say: no toast
    // Bypasses ToastUtils, so this text reaches the Android side but must be absent from the
    // record.
    NativeSample::showNativeToast("direct");
    ToastUtils::show("Not enough cash");
    EXPECT_EQ(android_->toasts,
              (std::vector<std::string>{"Out of stock", "direct", "Not enough cash"}));
    // The console's record holds what the game asked to show through ToastUtils.
    EXPECT_EQ(ToastUtils::TakeShown(),
              (std::vector<std::string>{"Out of stock", "Not enough cash"}));
    // Taking the record also empties it, so a second call finds nothing.
    EXPECT_TRUE(ToastUtils::TakeShown().empty());
}

TEST_F(ToastTest, RecordKeepsTheLatestToasts) {
    // Ten more than the record holds: "toast 0" to "toast 9" are pushed out and "toast 10" becomes
    // the oldest one left.
    const int count = static_cast<int>(ToastUtils::kMaxRecorded) + 10;
    for (int i = 0; i < count; ++i) {
        ToastUtils::show("toast " + std::to_string(i));
    }
    const std::vector<std::string> shown = ToastUtils::TakeShown();
    ASSERT_EQ(shown.size(), ToastUtils::kMaxRecorded);
    EXPECT_EQ(shown.front(), "toast 10");
    EXPECT_EQ(shown.back(), "toast " + std::to_string(count - 1));
    // The limit applies to the record alone; the Android side still received every toast.
    EXPECT_EQ(android_->toasts.size(), static_cast<std::size_t>(count));
}

TEST_F(ToastTest, ViewShowsOneAtATimeForTwoSecondsEach) {
    ToastView& view = InstallToastView(runtime_->scene());
    engine::GameObject* panel = view.panel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());

    view.Enqueue("first");
    view.Enqueue("second");
    // The first text goes on screen within Enqueue itself, before any frame, so only the second
    // counts as waiting.
    EXPECT_EQ(view.showing(), "first");
    EXPECT_EQ(view.waiting(), 1u);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(view.label->text(), "first");

    Frames(FramesFor(ToastView::kShowSeconds) - 10);
    EXPECT_EQ(view.showing(), "first");
    // Ten frames short plus these twelve ends two frames past the first toast's time, enough for
    // the second to take over.
    Frames(12);
    EXPECT_EQ(view.showing(), "second");
    EXPECT_EQ(view.label->text(), "second");
    Frames(FramesFor(ToastView::kShowSeconds) + 2);
    EXPECT_EQ(view.showing(), "");
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(ToastTest, ToastSitsInsideTheScreenNearItsBottom) {
    ToastView& view = InstallToastView(runtime_->scene());
    view.Enqueue("where am I");
    Frames(1);
    const engine::Vec2 design = runtime_->options().designSize;
    const engine::Rect box = view.panel->transform().WorldRect();
    EXPECT_GE(box.x, 0.0f);
    EXPECT_LE(box.x + box.width, design.x);
    // y grows downwards, so a top edge beyond half the height means the box lies in the lower
    // half.
    EXPECT_GT(box.y, design.y / 2);
    EXPECT_LE(box.y + box.height, design.y);
}

TEST_F(ToastTest, ViewFadesInAndOut) {
    ToastView& view = InstallToastView(runtime_->scene());
    view.Enqueue("hello");
    engine::CanvasGroup* group = view.group.get();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    Frames(FramesFor(ToastView::kFadeSeconds / 2));
    EXPECT_NEAR(group->alpha(), 0.5f, 0.1f);
    Frames(FramesFor(1.0f));
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    // The three waits add up to kShowSeconds minus half of kFadeSeconds, apart from rounding to
    // frames, so this reading falls within the closing fade.
    Frames(FramesFor(ToastView::kShowSeconds - 1.0f - ToastView::kFadeSeconds));
    EXPECT_LT(group->alpha(), 0.5f);
}

TEST_F(ToastTest, ViewRunsOnRealTimeWhileTheGameIsSlowedDown) {
    ToastView& view = InstallToastView(runtime_->scene());
    // A scale of zero stops game time, so the toast can only run out if the view counts unscaled
    // time.
    engine::Time::Instance().timeScale(0.0f);
    view.Enqueue("frozen game");
    Frames(FramesFor(ToastView::kShowSeconds) + 2);
    EXPECT_EQ(view.showing(), "");
    engine::Time::Instance().timeScale(1.0f);
}

TEST_F(ToastTest, BurstBeyondTheWaitingLimitIsDropped) {
    ToastView& view = InstallToastView(runtime_->scene());
    for (int i = 0; i < 20; ++i) {
        view.Enqueue("toast " + std::to_string(i));
    }
    // No frame runs during the burst, so nothing leaves the queue: the first text is on screen,
    // the next ones fill the waiting places and the rest are lost.
    EXPECT_EQ(view.showing(), "toast 0");
    EXPECT_EQ(view.waiting(), ToastView::kMaxWaiting);
    view.Enqueue("");
    EXPECT_EQ(view.waiting(), ToastView::kMaxWaiting);
}

TEST_F(ToastTest, DesktopAndroidSideHandsToastsToTheView) {
    const test::TempDir folder("wumble-toast");
    ASSERT_TRUE(folder.Ok());
    platform::DesktopAndroidSettings settings;
    settings.dataDir = folder.path();
    platform::SetAndroidSide(std::make_unique<platform::DesktopAndroidSide>(settings));
    ToastView& view = InstallToastView(runtime_->scene());
    ToastUtils::show("Out of stock");
    // No frame has been stepped, so the text must reach the view within the show call.
    EXPECT_EQ(view.showing(), "Out of stock");
    // A second install finds the view that exists.
    EXPECT_EQ(&InstallToastView(runtime_->scene()), &view);
}

}  // namespace
}  // namespace wumble
