/*
 * Drives a message banner through its fades, its hold and its flight on a clock moved by hand, so
 * timings are checked without waiting. The fixture builds the banner and the boost area in a
 * scene, then plays one frame before the test body starts. Each test calls ShowMessage, lets Run
 * play out a stretch of time and reads the alpha, position and last text left behind. The clock is
 * a process-wide singleton, so it is reset both before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/message_handler.hpp"

namespace wumble {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A banner (background with a text child) and a boost area, driven frame by frame.
class MessageHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Time::Instance().Reset();
        auto& root = scene.CreateObject("Banner");
        auto& backgroundObject = root.CreateChild("Background");
        background = &backgroundObject.AddComponent<engine::Image>();
        text = &backgroundObject.CreateChild("Text").AddComponent<engine::Text>();
        // Away from zero on both axes, so a return to this spot differs from a reset to the
        // origin.
        backgroundObject.transform().anchoredPosition({5, 7});
        auto& buff = scene.CreateObject("BuffArea");
        buff.transform().anchoredPosition({300, 40});
        buffArea = &buff.transform();
        handler = &root.AddComponent<MessageHandler>(tweens, *text, *background, buffArea);
        // One frame runs the pending starts before a test shows its first message.
        Run(kFrame);
    }
    void TearDown() override { engine::Time::Instance().Reset(); }

    // Plays whole frames until the given time is covered, so Run(kFrame) is exactly one frame and
    // Run(0.15f) about nine. Time moves first, because the later phases read it. Tweens step after
    // routines, and objects marked for destruction go only near the end of the frame.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            now += kFrame;
            engine::Time::Instance().BeginFrame(kFrame, now);
            scene.RunStarts();
            scene.RunUpdates();
            scene.RunRoutines();
            tweens.Step(kFrame, kFrame);
            scene.FlushDestroyed();
            scene.RunEndOfFrameRoutines();
        }
    }
    engine::Vec2 BackgroundPosition() const { return background->transform().anchoredPosition(); }

    // Members are destroyed in reverse order of declaration, so this must stay above the scene
    // whose handler was given a reference to it.
    engine::TweenManager tweens;  // outlives the scene's objects
    engine::Scene scene;
    engine::Image* background = nullptr;
    engine::Text* text = nullptr;
    const engine::RectTransform* buffArea = nullptr;
    MessageHandler* handler = nullptr;
    // Total time since SetUp, kept across Run calls so the clock goes on from where the last call
    // left it.
    double now = 0.0;
};

TEST_F(MessageHandlerTest, FadesInStaysAndFadesOut) {
    EXPECT_EQ(MessageHandler::instance, handler);
    handler->ShowMessage("Hello", 1.0f, engine::Color{1, 0, 0, 1}, false);
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(text->color().g, 0.0f);
    // 0.15 s at 3 per second gives an alpha near 0.45, well inside the two bounds.
    Run(0.15f);
    EXPECT_GT(text->alpha(), 0.2f);
    EXPECT_LT(text->alpha(), 0.8f);
    Run(0.3f);  // 3 per second: full after a third of a second
    EXPECT_EQ(text->alpha(), 1.0f);
    EXPECT_EQ(background->alpha(), 1.0f);
    // The total is now about 1.25 s, while the hold ends near 0.33 + 1.0 = 1.33 s.
    Run(0.8f);  // still within the duration
    EXPECT_EQ(text->alpha(), 1.0f);
    EXPECT_EQ(handler->lastText(), "Hello");
    Run(0.7f);  // faded out and reset
    EXPECT_EQ(text->alpha(), 0.0f);
    EXPECT_EQ(background->alpha(), 0.0f);
    EXPECT_EQ(handler->lastText(), "");
    EXPECT_EQ(BackgroundPosition().x, 5.0f);
}

TEST_F(MessageHandlerTest, SameTextIsIgnoredWhileShownAnotherRestarts) {
    handler->ShowMessage("A", 1.0f, engine::Color::White(), false);
    Run(0.5f);
    ASSERT_EQ(text->alpha(), 1.0f);
    handler->ShowMessage("A", 1.0f, engine::Color::White(), false);
    Run(kFrame);
    EXPECT_EQ(text->alpha(), 1.0f);  // not restarted
    handler->ShowMessage("B", 1.0f, engine::Color::White(), false);
    // One frame of fading gives about 3 / 60 = 0.05, so an alpha below 0.2 shows the fade began
    // again from zero.
    Run(kFrame);
    EXPECT_EQ(text->text(), "B");
    EXPECT_LT(text->alpha(), 0.2f);  // fading in again
    // Longer than fade in, hold and fade out together. The reset at the end empties the last text,
    // so the same "B" counts as new.
    Run(3.0f);
    handler->ShowMessage("B", 1.0f, engine::Color::White(), false);  // gone: shows again
    Run(0.15f);
    EXPECT_GT(text->alpha(), 0.0f);
}

TEST_F(MessageHandlerTest, BoostMessageFliesIntoTheBoostAreaThenResets) {
    handler->ShowMessage("Double income", 0.5f, engine::Color::White(), true);
    // The flight begins near 0.33 + 0.5 = 0.83 s, so at 1.0 s the banner is on its way: moved and
    // shrunk, but not yet reset.
    Run(0.4f + 0.5f + 0.1f);  // fade in, duration, a bit of the flight
    const engine::Vec2 mid = BackgroundPosition();
    EXPECT_NE(mid.x, 5.0f);
    EXPECT_LT(background->transform().localScale().x, 1.0f);
    Run(0.4f);
    EXPECT_EQ(BackgroundPosition().x, 5.0f);
    EXPECT_EQ(BackgroundPosition().y, 7.0f);
    EXPECT_EQ(background->transform().localScale().x, 1.0f);
    EXPECT_EQ(background->alpha(), 0.0f);
    EXPECT_EQ(handler->lastText(), "");
    // The flight must leave no tween behind that could still move the background after its reset.
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(MessageHandlerTest, InactiveBannerTakesTheTextOnly) {
    handler->gameObject().SetActive(false);
    handler->ShowMessage("Quiet", 1.0f, engine::Color::White(), false);
    handler->gameObject().SetActive(true);
    Run(0.5f);
    EXPECT_EQ(text->text(), "Quiet");
    EXPECT_EQ(text->alpha(), 1.0f);  // untouched since creation: nothing played
    EXPECT_EQ(handler->lastText(), "Quiet");
}

TEST_F(MessageHandlerTest, DestroyedBannerUnpublishes) {
    handler->ShowMessage("Bye", 1.0f, engine::Color::White(), true);
    // Still inside the fade in, so the banner is destroyed with a message in progress.
    Run(0.2f);
    engine::Destroy(handler->gameObject());
    Run(kFrame);
    EXPECT_EQ(MessageHandler::instance, nullptr);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
}  // namespace wumble
