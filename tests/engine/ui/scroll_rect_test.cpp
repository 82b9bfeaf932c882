/*
 * Drives a ScrollRect with a simulated pointer and a hand-fed clock, and checks where its content
 * ends up. SetUp builds the list and runs one frame; the tests then drag, release or set the
 * normalized position, and run further frames where movement over time matters. Results are mostly
 * read as the content's offset from the viewport, which is 0 at the top of the list and negative
 * further down.
 */
#include "engine/ui/scroll_rect.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace engine {
namespace {

using ui_test::Box;
using ui_test::PlaceAt;
using ui_test::Pointer;
using ui_test::Screen;

constexpr float kFrame = 1.0f / 60.0f;

// A vertical list: a 200 x 100 viewport at (100, 100) and a 200 x 400 content inside it.
class ScrollRectTest : public ::testing::Test {
  protected:
    Scene scene;
    // The event system is built from the scene and the pointer from the event system, so this
    // declaration order has to stay.
    EventSystem events{scene};
    Pointer pointer{events};
    GameObject& root = Screen(scene, "Root");
    GameObject& view = Box(root, "View", {100, 100, 200, 100});
    GameObject& content = view.CreateChild("Content");
    ScrollRect* scroll = nullptr;
    double now = 0;

    void SetUp() override {
        // The clock is a single shared instance, so it is reset before and after each test to keep
        // time from leaking between them.
        Time::Instance().Reset();
        PlaceAt(content, {0, 0, 200, 400});
        scroll = &view.AddComponent<ScrollRect>();
        scroll->content(&content);
        RunFrame();
    }
    void TearDown() override { Time::Instance().Reset(); }

    void RunFrame() {
        now += kFrame;
        // The clock moves first, so that the frame below already runs with the new time.
        Time::Instance().BeginFrame(kFrame, now);
        ui_test::Frame(scene);
    }
    // The content's top edge relative to the viewport's top edge.
    float Offset() const {
        // With the default sizes this runs from 0 down to 100 - 400 = -300, where the bottom edges
        // meet.
        return content.transform().WorldRect().y - view.transform().WorldRect().y;
    }
    // Drags from the viewport's centre by `dy`, one step per frame.
    void DragBy(float dy, int steps) {
        const Vec2 start{200, 150};
        pointer.Down(start);
        RunFrame();
        for (int i = 1; i <= steps; ++i) {
            // Each position is computed from the start, not from the last step, so the final move
            // lands on the full distance. The pointer stays down; the caller releases it.
            pointer.Move(
                {start.x, start.y + dy * static_cast<float>(i) / static_cast<float>(steps)});
            RunFrame();
        }
    }
};

TEST_F(ScrollRectTest, ViewportClipsWhatItShows) {
    EXPECT_NE(view.GetComponent<RectMask>(), nullptr);
}

struct ClampCase {
    const char* name;
    float contentHeight;
    float dragBy;
    float offset;      // content top relative to viewport top after the drag settles
    float normalized;  // verticalNormalizedPosition then
};

class ScrollClampTest : public ScrollRectTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ScrollClampTest, ContentNeverLeavesTheViewportUncovered) {
    const ClampCase& c = GetParam();
    content.transform().size({200, c.contentHeight});
    // Without inertia the release adds no glide, so the offset must be the same before and after
    // it.
    scroll->inertia(false);
    DragBy(c.dragBy, 10);
    EXPECT_NEAR(Offset(), c.offset, 1e-3) << "while held";
    pointer.Up({200, 150 + c.dragBy});
    RunFrame();
    RunFrame();
    EXPECT_NEAR(Offset(), c.offset, 1e-3) << "after the release";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalized, 1e-4);
}

// The position is 1 at the top and 0 at the bottom: -120 of a 300 range gives 1 - 120 / 300 = 0.6.
// Content 60 high has no range in a view of 100 and reports 1.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollClampTest,
                         ::testing::Values(ClampCase{"WithinRange", 400, -120, -120, 0.6f},
                                           ClampCase{"PastTheBottom", 400, -900, -300, 0.0f},
                                           ClampCase{"PastTheTop", 400, 250, 0, 1.0f},
                                           ClampCase{"ShorterThanTheViewStaysAtTop", 60, -80, 0,
                                                     1.0f}),
                         ui_test::CaseName);

TEST_F(ScrollRectTest, OnlyEnabledAxesMove) {
    scroll->inertia(false);
    // The content is made wider than the view, so that there is room to move sideways once that
    // axis is enabled.
    content.transform().size({600, 400});
    const float x = content.transform().WorldRect().x;
    pointer.Down({200, 150});
    pointer.Move({120, 100});
    EXPECT_FLOAT_EQ(content.transform().WorldRect().x, x);
    EXPECT_NEAR(Offset(), -50, 1e-3);
    pointer.Up({120, 100});

    scroll->horizontal(true);
    pointer.Down({200, 150});
    pointer.Move({120, 150});
    EXPECT_NEAR(content.transform().WorldRect().x, x - 80, 1e-3);
}

TEST_F(ScrollRectTest, NormalizedPositionMovesTheContent) {
    std::vector<float> heard;
    Connection c = scroll->onValueChanged.Connect([&](Vec2 p) { heard.push_back(p.y); });
    // A quarter up from the bottom is -(1 - 0.25) * 300 = -225. The 2.0 below is clamped to 1, and
    // listeners hear the clamped value.
    scroll->verticalNormalizedPosition(0.25f);
    EXPECT_NEAR(Offset(), -225, 1e-3);
    scroll->verticalNormalizedPosition(2.0f);
    EXPECT_NEAR(Offset(), 0, 1e-3);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0], 0.25f, 1e-4);
    EXPECT_NEAR(heard[1], 1.0f, 1e-4);
}

TEST_F(ScrollRectTest, ReleasedWithSpeedItGlidesSlowsAndStopsAtTheEdge) {
    DragBy(-60, 3);  // 20 px per frame upwards
    pointer.Up({200, 90});
    const float released = Offset();
    RunFrame();
    const float afterOne = Offset();
    EXPECT_LT(afterOne, released) << "keeps moving the way it was thrown";
    const float firstStep = afterOne - released;
    RunFrame();
    // Both steps are negative, so a slower step is the greater number.
    EXPECT_GT(Offset() - afterOne, firstStep) << "and slows down";
    for (int i = 0; i < 600; ++i) {
        RunFrame();
    }
    // Ten seconds of frames have passed; the exact comparison requires the speed to reach zero,
    // not just become small.
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
    EXPECT_GE(Offset(), -300.0f - 1e-3f);

    // A hard throw from the top is stopped by the bottom edge and loses its speed there.
    scroll->verticalNormalizedPosition(1);
    DragBy(-90, 1);
    pointer.Up({200, 60});
    for (int i = 0; i < 600; ++i) {
        RunFrame();
    }
    EXPECT_NEAR(Offset(), -300, 1e-3);
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
}

TEST_F(ScrollRectTest, ButtonInsideTheListDoesNotClickWhenTheListIsDragged) {
    GameObject& row = Box(content, "Row", {0, 0, 200, 100});
    int clicks = 0;
    struct Clicker : Component, IPointerClickHandler {
        int* n;
        explicit Clicker(int* count) : n(count) {}
        void OnPointerClick(PointerEventData&) override { ++*n; }
    };
    row.AddComponent<Clicker>(&clicks);
    scroll->inertia(false);
    DragBy(-40, 4);
    // The release at 150 - 40 is still over the row, which moved along with the pointer, so only
    // the drag can hold back the click.
    pointer.Up({200, 110});
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(Offset(), -40, 1e-3);
    // The row now spans y 60 to 160, so a tap at 150 still hits it.
    pointer.Tap({200, 150});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
