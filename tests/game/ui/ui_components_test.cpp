/*
 * Exercises small interface components, each attached to a plain scene object and judged by what
 * it leaves in transforms, opacity, sorting orders or callbacks. The fixture drives them on a
 * virtual clock: Run turns seconds into frames and Tap sends one half of a pointer tap. When a
 * component first acts matters to the order of the steps: some change their object as soon as they
 * are added, while others are read only after a first frame. Fields set between AddComponent and
 * that frame count as the component's settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/ui/ui_components.hpp"

namespace wumble {
namespace {

class ComponentsTest : public ::testing::Test {
  protected:
    ComponentsTest() {
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
    }

    engine::Scene& scene() { return runtime_->scene(); }
    // Runs frames for about `seconds` of game time.
    void Run(float seconds) {
        // Rounds to the nearest frame, so 0.15 seconds is 9 frames even if the float product falls
        // a hair below 9.
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    // Every object gets the same size and place, so two made in one test lie on top of each other
    // unless the test moves them.
    engine::GameObject& Object(std::string name = "Object") {
        engine::GameObject& object = scene().CreateObject(std::move(name));
        object.transform().size({100, 100});
        object.transform().anchoredPosition({200, 200});
        object.AddComponent<engine::Image>();
        return object;
    }
    // Performs only one half of a tap, the press or the release, and steps one frame so that the
    // scripted event is handled. A press stays held until a later call releases it.
    void Tap(const engine::GameObject& object, bool release) {
        const engine::Vec2 at = object.transform().WorldCenter();
        if (release) {
            runtime_->ScriptPointerUp(at);
        } else {
            runtime_->ScriptPointerDown(at);
        }
        runtime_->StepVirtualFrame();
    }

    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(ComponentsTest, CustomProgressDrawsTheShare) {
    struct Case {
        std::int32_t max;
        std::int32_t current;
        float width;
        const char* text;
    };
    const Case cases[] = {
        {4, 2, 100, "2/4"}, {4, 5, 200, "5/4"},  // beyond the maximum: a full bar, the true count
        {4, 0, 0, "0/4"},   {0, 3, 0, "3/0"},    // no maximum (a server number): an empty bar
        {-2, 3, 0, "3/-2"}, {4, -1, 77, "old"},  // ignored: bar and text stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + std::to_string(c.current));
        engine::GameObject& root =
            Object("Progress" + std::to_string(c.max) + std::to_string(c.current));
        engine::GameObject& bar = root.CreateChild("Bar");
        // The width 77 and the text "old" are markers: finding them afterwards shows that the
        // component wrote nothing. The height of 20 must survive every case.
        bar.transform().size({77, 20});
        auto& label = root.AddComponent<engine::Text>();
        label.text("old");
        auto& progress = root.AddComponent<CustomProgress>();
        progress.progressRectTransform.Reset(&bar);
        progress.progressText.Reset(&label);
        progress.maxLength = 200;
        // Setting the maximum alone must not redraw: in the case of 4 and -1 the bar still has its
        // 77 and "old" after both calls. The drawing comes with SetCurrent, where 2 of 4 gives
        // half of 200, that is 100.
        progress.SetMax(c.max);
        progress.SetCurrent(c.current);
        EXPECT_FLOAT_EQ(bar.transform().size().x, c.width);
        EXPECT_FLOAT_EQ(bar.transform().size().y, 20);
        EXPECT_EQ(label.text(), c.text);
    }
}

TEST_F(ComponentsTest, CustomProgressIgnoresSharesOutsideTheBar) {
    engine::GameObject& root = Object();
    engine::GameObject& bar = root.CreateChild("Bar");
    bar.transform().size({30, 20});
    // No text is attached here, so SetProgress has to work with the bar alone.
    auto& progress = root.AddComponent<CustomProgress>();
    progress.progressRectTransform.Reset(&bar);
    progress.maxLength = 300;
    // NaN compares false with everything, so a test such as "below 0 or above 1" would let it
    // through to the width; it needs to be refused as well.
    for (const float p : {-0.1f, 1.01f, std::numeric_limits<float>::quiet_NaN()}) {
        progress.SetProgress(p);
        EXPECT_FLOAT_EQ(bar.transform().size().x, 30);
    }
    // Both ends of the range are valid, so exactly 1 and exactly 0 are drawn and not ignored.
    progress.SetProgress(1.0f);
    EXPECT_FLOAT_EQ(bar.transform().size().x, 300);
    progress.SetProgress(0.0f);
    EXPECT_FLOAT_EQ(bar.transform().size().x, 0);
}

TEST_F(ComponentsTest, FadeInFadeOutBlocksOnlyWhileFading) {
    engine::GameObject& object = Object();
    auto& group = object.AddComponent<engine::CanvasGroup>();
    group.alpha(0.0f);
    auto& fade = object.AddComponent<FadeInFadeOut>();
    fade.FadeIn();
    runtime_->StepVirtualFrame();
    // One frame: 8 × 1/60 of the way.
    EXPECT_NEAR(group.alpha(), 8.0f / 60.0f, 1e-4);
    EXPECT_TRUE(group.blocksRaycasts());
    Run(2.0f);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_FALSE(group.blocksRaycasts());  // fully visible and done: hits pass

    fade.FadeOut();
    runtime_->StepVirtualFrame();
    EXPECT_TRUE(group.blocksRaycasts());
    Run(2.0f);
    // Near zero this comparison allows practically no difference, so the fade has to land on its
    // target and not merely come close to it.
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    EXPECT_FALSE(group.blocksRaycasts());
}

TEST_F(ComponentsTest, FadeInFadeOutAtItsTargetFromTheStartLetsHitsThrough) {
    engine::GameObject& object = Object();
    auto& group = object.AddComponent<engine::CanvasGroup>();
    object.AddComponent<FadeInFadeOut>();  // target 1, the group's opacity 1
    runtime_->StepVirtualFrame();
    // Neither FadeIn nor FadeOut was called; with no distance to cover, a single frame must be
    // enough to let hits pass.
    EXPECT_FALSE(group.blocksRaycasts());
}

TEST_F(ComponentsTest, ButtonScalePressesAndReleases) {
    engine::GameObject& object = Object();
    object.AddComponent<ButtonScale>();
    runtime_->StepVirtualFrame();
    Tap(object, false);
    // The pointer is still down during this wait. Together with the frame inside Tap the press has
    // had 10 frames to reach its scale.
    Run(0.15f);
    EXPECT_NEAR(object.transform().localScale().x, ButtonScale::kPressedScale, 1e-4);
    Tap(object, true);
    Run(0.15f);
    EXPECT_NEAR(object.transform().localScale().x, 1.0f, 1e-4);
}

TEST_F(ComponentsTest, ButtonScaleYoYoBreathesFromOne) {
    engine::GameObject& object = Object();
    object.transform().localScale({0.5f, 0.5f});
    object.AddComponent<ButtonScaleYoYo>();
    // Adding the component replaces the 0.5 at once, before any frame, so the breathing starts
    // from 1 whatever scale the object had.
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
    Run(ButtonScaleYoYo::kSeconds);
    EXPECT_NEAR(object.transform().localScale().x, ButtonScaleYoYo::kScale, 0.01);
    Run(ButtonScaleYoYo::kSeconds);
    EXPECT_NEAR(object.transform().localScale().x, 1.0f, 0.01);
    // Each kSeconds is one leg, out to kScale or back to 1. Three more make five in all, and an
    // odd number ends at kScale.
    Run(ButtonScaleYoYo::kSeconds * 3);  // endless
    EXPECT_NEAR(object.transform().localScale().x, ButtonScaleYoYo::kScale, 0.01);
}

TEST_F(ComponentsTest, CloseButtonGrowsAndTurnsIntoPlaceEachTime) {
    engine::GameObject& object = Object();
    // A look other than scale 1 and rotation 0 shows that the entrance ends at the object's own
    // values and not at fixed ones.
    object.transform().localScale({0.8f, 0.8f});
    object.transform().rotation(15.0f);
    object.AddComponent<CloseButton>();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        EXPECT_FLOAT_EQ(object.transform().localScale().x, 0.0f);
        // The entrance starts half a turn away from the object's own angle: 15 + 180 = 195.
        EXPECT_FLOAT_EQ(object.transform().rotation(), 195.0f);
        Run(0.3f);
        EXPECT_GT(object.transform().localScale().x, 0.0f);
        EXPECT_LT(object.transform().localScale().x, 0.8f);
        Run(0.4f);
        EXPECT_NEAR(object.transform().localScale().x, 0.8f, 1e-4);
        EXPECT_NEAR(object.transform().rotation(), 15.0f, 1e-3);
        // Hidden half-way through the next entrance, it still comes back at its own look.
        object.SetActive(false);
        object.SetActive(true);
        // Interrupts the second entrance after 0.1 seconds. The next pass again expects a start at
        // 195 degrees and an end at 0.8 and 15, which would fail if the component took the
        // half-grown state for the object's own look.
        if (opening == 0) {
            Run(0.1f);
            object.SetActive(false);
            object.SetActive(true);
        }
    }
}

TEST_F(ComponentsTest, MaskFadeInDarkensToSevenTenths) {
    engine::GameObject& object = Object();
    auto* image = object.GetComponent<engine::Image>();
    object.AddComponent<MaskFadeIn>();
    EXPECT_FLOAT_EQ(image->alpha(), 0.0f);
    // At 0.2 seconds the fade must be under way but unfinished; 0.3 more brings it to 0.5 seconds,
    // when it has to rest exactly on kAlpha.
    Run(0.2f);
    EXPECT_GT(image->alpha(), 0.1f);
    EXPECT_LT(image->alpha(), MaskFadeIn::kAlpha);
    Run(0.3f);
    EXPECT_FLOAT_EQ(image->alpha(), MaskFadeIn::kAlpha);
}

TEST_F(ComponentsTest, UIDepthSetsSortingOrders) {
    engine::GameObject& ui = Object("Ui");
    auto& depth = ui.AddComponent<UIDepth>();
    // Set after the component was added but before the first frame, which is the one that applies
    // it.
    depth.order = 7;
    runtime_->StepVirtualFrame();
    // Object() adds no Canvas, so the one found here comes from using UIDepth.
    auto* canvas = ui.GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 7);
    depth.order = 9;
    // A changed order reaches the canvas through Refresh, and with canRefresh off the same call
    // leaves the old 9 in place.
    depth.Refresh();
    EXPECT_EQ(canvas->sortingOrder(), 9);
    depth.canRefresh = false;
    depth.order = 11;
    depth.Refresh();
    EXPECT_EQ(canvas->sortingOrder(), 9);

    engine::GameObject& effects = Object("Effects");
    auto& a = effects.CreateChild("A").AddComponent<engine::Canvas>();
    // This canvas sits two levels down, so the search for canvases has to go deeper than the
    // direct children.
    auto& b = effects.CreateChild("B").CreateChild("C").AddComponent<engine::Canvas>();
    auto& world = effects.AddComponent<UIDepth>();
    // With isUI off, the order goes to the canvases found below the object.
    world.isUI = false;
    world.order = 4;
    runtime_->StepVirtualFrame();
    EXPECT_EQ(a.sortingOrder(), 4);
    EXPECT_EQ(b.sortingOrder(), 4);
}

TEST_F(ComponentsTest, DisactiveAfterStartSwapsToItsFirstChild) {
    engine::GameObject& object = Object();
    engine::GameObject& first = object.CreateChild("First");
    first.SetActive(false);
    engine::GameObject& second = object.CreateChild("Second");
    second.SetActive(false);
    auto& once = object.AddComponent<DisactiveAfterStart>();
    runtime_->StepVirtualFrame();
    EXPECT_FALSE(object.activeSelf());
    // The parent is switched off by now, so this speaks of the child's own flag, not of whether it
    // can be seen.
    EXPECT_TRUE(first.activeSelf());
    EXPECT_FALSE(second.activeSelf());
    // The component clears isSet once it has acted, and switching the object on again does not
    // make it act a second time.
    EXPECT_FALSE(once.isSet);
    object.SetActive(true);
    runtime_->StepVirtualFrame();
    EXPECT_TRUE(object.activeSelf());  // only the first frame
}

TEST_F(ComponentsTest, ObjectRotateTurnsAtItsSpeed) {
    struct Case {
        bool isReverse;
        float expected;  // interface degrees, clockwise
    };
    for (const Case c : {Case{true, -50.0f}, Case{false, 50.0f}}) {
        engine::GameObject& object = Object(c.isReverse ? "Reverse" : "Forward");
        // Set before the first frame, so all 60 frames turn the same way and add up to 50 degrees
        // in one second.
        object.AddComponent<ObjectRotate>().isReverse = c.isReverse;
        Run(1.0f);
        EXPECT_NEAR(object.transform().rotation(), c.expected, 0.01);
        engine::Destroy(object);
        // Destruction completes with a frame, so this step clears the object away before the next
        // case.
        runtime_->StepVirtualFrame();
    }
}

TEST_F(ComponentsTest, ShakeTweenWigglesForever) {
    engine::GameObject& holder = Object("Holder");
    engine::GameObject& target = Object("Target");
    // The component sits on one object and turns another, so the angle is read from the target.
    auto& shake = holder.AddComponent<ShakeTween>();
    shake.target.Reset(&target);
    runtime_->StepVirtualFrame();  // starts
    // One loop is 0.4 + 4 × 0.05 + 0.4 = 1 second: still, a wiggle both ways, still.
    constexpr int kFramesPerLoop = 60;
    // The loops are measured back to back without a fresh start, so any drift in the loop's length
    // would push a wiggle into the frames that should be still.
    for (int loop = 0; loop < 3; ++loop) {
        SCOPED_TRACE(loop);
        float lowest = 0.0f;
        float highest = 0.0f;
        bool stillWhenItShouldBe = true;
        for (int frame = 0; frame < kFramesPerLoop; ++frame) {
            runtime_->StepVirtualFrame();
            const float r = target.transform().rotation();
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
            // At 60 frames per second the wiggle fills frames 24 to 36 of a loop. The two still
            // stretches are checked a few frames away from their edges, so a shift of a frame or
            // so does no harm.
            const bool pause = (frame > 2 && frame < 22) || (frame > 40 && frame < 57);
            if (pause && std::fabs(r) > 1e-3f) {
                stillWhenItShouldBe = false;
            }
        }
        // Frames sample the swing at fixed moments and can miss its peak, hence the half degree of
        // tolerance.
        EXPECT_NEAR(highest, ShakeTween::kAngle, 0.5);
        EXPECT_NEAR(lowest, -ShakeTween::kAngle, 0.5);
        EXPECT_TRUE(stillWhenItShouldBe);
    }
}

TEST_F(ComponentsTest, BtnAnimPlaysEveryTwoSecondsFromARandomStart) {
    // A fixed seed makes the random start the same on each run.
    engine::Random::Instance().Seed(7);
    engine::GameObject& object = Object();
    auto& anim = object.AddComponent<BtnAnim>();
    std::vector<std::string> triggers;
    anim.btnAnimator = [&triggers](std::string_view trigger) { triggers.emplace_back(trigger); };
    anim.time_ = 0.0f;
    runtime_->StepVirtualFrame();
    // The frame itself adds 1/60 second to time_, so whatever remains beyond that is the random
    // shift.
    const float shift = anim.time_ - 1.0f / 60.0f;
    EXPECT_GE(shift, -1.0f);
    EXPECT_LE(shift, 1.0f);
    // The first play comes when time_ reaches 2, then one every 2 seconds.
    const float first = 2.0f - shift;
    // With a shift of 0.5, first is 1.5 and this runs 1.4 seconds, taking time_ to about 1.92,
    // just short of 2. The 0.2 seconds that follow carry it over.
    Run(first - 0.1f);
    EXPECT_TRUE(triggers.empty());
    Run(0.2f);
    EXPECT_EQ(triggers, std::vector<std::string>{"play"});
    Run(4.0f);
    // Four more seconds hold two more plays, which makes three with the first.
    EXPECT_EQ(triggers.size(), 3u);
}

// Counts the draws that reach a cell. Overriding one UpdateCell hides the base's other overloads,
// so the using line brings back the one without arguments.
class SampleCell final : public AbstractCellController {
  public:
    int draws = 0;
    // The base call does the linking between cell and record; without it the record could not find
    // this cell to redraw it.
    void UpdateCell(AbstractCellData* data) override {
        AbstractCellController::UpdateCell(data);
        ++draws;
    }
    using AbstractCellController::UpdateCell;
};

TEST_F(ComponentsTest, CellsAndRecordsStayLinkedBothWays) {
    auto& cell = Object("Cell").AddComponent<SampleCell>();
    // Kept on the heap so that the test can end this record's life while the cell still shows it.
    auto first = std::make_unique<AbstractCellData>();
    AbstractCellData second;
    cell.UpdateCell(first.get());
    EXPECT_EQ(cell.Data, first.get());
    EXPECT_EQ(first->CellControllerRef.get(), &cell);
    first->UpdateCellController();
    // One draw from showing the record and one from the record asking its cell to redraw.
    EXPECT_EQ(cell.draws, 2);

    // Showing another record unlinks the first.
    cell.UpdateCell(&second);
    EXPECT_EQ(first->CellControllerRef.get(), nullptr);
    first->UpdateCellController();
    // Only showing the second record added a draw; the unlinked first one has no cell left to ask.
    EXPECT_EQ(cell.draws, 3);
    cell.UpdateCell(first.get());
    // A record that goes away leaves its cell empty; redrawing then does nothing.
    first.reset();
    EXPECT_EQ(cell.Data, nullptr);
    cell.UpdateCell();
    // The fourth draw came from showing the first record again; the call on the empty cell added
    // none.
    EXPECT_EQ(cell.draws, 4);

    cell.UpdateCell(&second);
    // The link is cleared from the other side too: when the cell goes, the record must forget it.
    // From here on only the record, which outlives the cell, is read.
    engine::Destroy(cell.gameObject());
    runtime_->StepVirtualFrame();
    EXPECT_EQ(second.CellControllerRef.get(), nullptr);
}

}  // namespace
}  // namespace wumble
