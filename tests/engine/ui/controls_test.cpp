/*
 * Checks how signals deliver to their listeners and how buttons, toggles, toggle groups and event
 * triggers answer a simulated pointer. The signal tests emit by hand; the control tests build
 * boxes under a root, send taps or single pointer steps through the event system, and read back
 * what listeners recorded or the state kept on the box's image. A listener lives no longer than
 * its Connection, so the tests hold connections in locals or a vector until the last check.
 * Frame(scene) runs where a result is due on the next update or a destroyed object must be gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/signal.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ui_test::Box;
using ui_test::Frame;
using ui_test::Pointer;
using ui_test::Screen;

TEST(SignalTest, ConnectionScopesTheListener) {
    Signal<int> signal;
    std::vector<int> heard;
    {
        Connection c = signal.Connect([&](int v) { heard.push_back(v); });
        signal.Emit(1);
        // The move hands the subscription over without a gap: the 2 is still heard once, and the
        // emptied connection no longer counts as connected.
        Connection moved = std::move(c);
        EXPECT_FALSE(c.connected());
        EXPECT_TRUE(moved.connected());
        signal.Emit(2);
    }
    // The inner block has ended and taken the owning connection with it, so the 3 reaches nobody.
    signal.Emit(3);
    EXPECT_THAT(heard, ElementsAre(1, 2));
    EXPECT_EQ(signal.listenerCount(), 0u);
}

TEST(SignalTest, ChangesDuringAnEmissionApplyFromTheNextOne) {
    Signal<> signal;
    std::vector<std::string> heard;
    // Both start empty because the first listener captures them by reference before either is
    // connected.
    Connection second;
    Connection late;
    Connection first = signal.Connect([&] {
        heard.push_back("first");
        second.Disconnect();  // not called after this in the same emission
        // Without this check the second emission would replace the connection made in the first,
        // and the new listener would again have to wait a turn.
        if (!late.connected()) {
            late = signal.Connect([&] { heard.push_back("late"); });
        }
    });
    second = signal.Connect([&] { heard.push_back("second"); });
    Connection self;
    self = signal.Connect([&] {
        heard.push_back("self");
        self.Disconnect();
    });
    signal.Emit();
    // Listeners run in the order they were connected. The second was dropped before its turn, and
    // the late one, added while the emission was running, waits for the next.
    EXPECT_THAT(heard, ElementsAre("first", "self"));
    heard.clear();
    signal.Emit();
    EXPECT_THAT(heard, ElementsAre("first", "late"));
}

TEST(SignalTest, ConnectionMayOutliveTheSignal) {
    Connection c;
    {
        Signal<> signal;
        c = signal.Connect([] {});
        EXPECT_TRUE(c.connected());
    }
    // The connection notices that its signal is gone, so a holder may keep it, ask it or
    // disconnect it in any order relative to the signal's end.
    EXPECT_FALSE(c.connected());
    c.Disconnect();  // harmless
}

TEST(SignalTest, ListenerOfADestroyedComponentIsSkippedBeforeItsRelease) {
    Scene scene;
    GameObject& listenerObject = scene.CreateObject("Listener");
    Component& listener = listenerObject.AddComponent<Component>();
    Signal<> signal;
    int calls = 0;
    // The listener is tied to the component's lifetime as well as to the connection. The
    // connection stays held to the end of the test, so only the destroyed component can explain
    // the silence of the second emission.
    Connection c = signal.Connect(listener.Lifetime(), [&] { ++calls; });
    signal.Emit();
    Destroy(listenerObject);
    signal.Emit();  // same frame: the object still exists but was handed to Destroy
    EXPECT_EQ(calls, 1);
}

// Members are built in declaration order: the event system needs the scene and the pointer needs
// the event system, so the order must stay.
class ControlTest : public ::testing::Test {
  protected:
    Scene scene;
    EventSystem events{scene};
    Pointer pointer{events};
    GameObject& root = Screen(scene, "Root");
};

// One row of the interactable table. A row expecting one click also expects IsInteractable() to be
// true, and one expecting none expects false, so the query and the real click are held to the same
// answer.
struct InteractableCase {
    const char* name;
    bool button;
    bool group;
    bool groupIgnoresParents;  // an inner group that ignores the outer one
    int clicks;
};

class ButtonInteractableTest : public ::testing::TestWithParam<InteractableCase> {};

TEST_P(ButtonInteractableTest, ClickNeedsTheButtonAndItsGroupsInteractable) {
    const InteractableCase& c = GetParam();
    Scene scene;
    EventSystem events(scene);
    Pointer pointer(events);
    GameObject& root = Screen(scene, "Root");
    GameObject& panel = root.CreateChild("Panel");
    panel.transform().Stretch();
    panel.AddComponent<CanvasGroup>().interactable(c.group);
    GameObject* parent = &panel;
    if (c.groupIgnoresParents) {
        GameObject& inner = panel.CreateChild("Inner");
        inner.transform().Stretch();
        // Only the ignore setting is changed. The inner group keeps its default of being
        // interactable, so with the outer group off the button still gets its click.
        inner.AddComponent<CanvasGroup>().ignoreParentGroups(true);
        parent = &inner;
    }
    GameObject& object = Box(*parent, "Button", {0, 0, 100, 100});
    Button& button = object.AddComponent<Button>();
    button.interactable(c.button);
    int clicks = 0;
    Connection connection = button.onClick.Connect([&] { ++clicks; });
    pointer.Tap({50, 50});
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(button.IsInteractable(), c.clicks == 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonInteractableTest,
                         ::testing::Values(InteractableCase{"Interactable", true, true, false, 1},
                                           InteractableCase{"ButtonOff", false, true, false, 0},
                                           InteractableCase{"GroupOff", true, false, false, 0},
                                           InteractableCase{"GroupOffButIgnoredBelow", true, false,
                                                            true, 1},
                                           InteractableCase{"BothOff", false, false, false, 0}),
                         ui_test::CaseName);

TEST_F(ControlTest, ButtonTintFollowsItsState) {
    GameObject& object = Box(root, "Button", {0, 0, 100, 100});
    Image& image = *object.GetComponent<Image>();
    Button& button = object.AddComponent<Button>();
    button.greyWhenDisabled(true);
    const ColorBlock colors = button.colors();

    pointer.Move({50, 50});
    EXPECT_EQ(image.stateTint(), colors.highlightedColor);
    pointer.Down({50, 50});
    EXPECT_EQ(image.stateTint(), colors.pressedColor);
    // Leaving while held shows the normal tint, but the press is not over: coming back at the next
    // step shows the pressed tint again, not the highlighted one.
    pointer.Move({500, 500});
    EXPECT_EQ(image.stateTint(), colors.normalColor) << "held, but no longer over the button";
    pointer.Move({50, 50});
    EXPECT_EQ(image.stateTint(), colors.pressedColor);
    pointer.Up({50, 50});
    EXPECT_EQ(image.stateTint(), colors.highlightedColor);
    EXPECT_FALSE(image.stateGrey());

    // The button's own switch shows at once, with no frame in between, and the disabled tint wins
    // although the pointer still rests on the button.
    button.interactable(false);
    EXPECT_EQ(image.stateTint(), colors.disabledColor);
    EXPECT_TRUE(image.stateGrey());
    EXPECT_EQ(image.color(), Color::White()) << "the graphic's own colour is left alone";

    // A group turning the button off shows on the next update.
    button.interactable(true);
    // The button's own switch is on again, so the disabled tint after the frame can come only from
    // the group on the root.
    root.AddComponent<CanvasGroup>().interactable(false);
    Frame(scene);
    EXPECT_EQ(image.stateTint(), colors.disabledColor);
}

TEST_F(ControlTest, ButtonFindsAGraphicAddedAfterIt) {
    GameObject& object = root.CreateChild("Button");
    ui_test::PlaceAt(object, {0, 0, 100, 100});
    // The button is added while its object has no image yet. It must find its target later, so
    // that switching it off still tints the image.
    Button& button = object.AddComponent<Button>();
    Image& image = object.AddComponent<Image>();
    button.interactable(false);
    EXPECT_EQ(button.targetGraphic(), &image);
    EXPECT_EQ(image.stateTint(), button.colors().disabledColor);
}

TEST_F(ControlTest, ToggleFlipsOnClickAndShowsItsCheckMark) {
    GameObject& object = Box(root, "Toggle", {0, 0, 100, 100});
    Toggle& toggle = object.AddComponent<Toggle>();
    GameObject& check = Box(object, "Check", {10, 10, 20, 20});
    check.GetComponent<Image>()->raycastTarget(false);
    // Handing over the mark brings it in line with the toggle straight away: the toggle is off, so
    // the image is disabled before any click.
    toggle.graphic(check.GetComponent<Image>());
    std::vector<bool> changes;
    Connection c = toggle.onValueChanged.Connect([&](bool on) { changes.push_back(on); });

    EXPECT_FALSE(check.GetComponent<Image>()->enabled());
    pointer.Tap({50, 50});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.GetComponent<Image>()->enabled());
    pointer.Tap({50, 50});
    EXPECT_FALSE(toggle.isOn());
    // The silent setter changes the value and shows the mark, but adds no entry. The list
    // therefore holds just the two taps, on and then off.
    toggle.SetIsOnWithoutNotify(true);
    toggle.isOn(true);  // no change, no notice
    EXPECT_THAT(changes, ElementsAre(true, false));
    EXPECT_TRUE(check.GetComponent<Image>()->enabled());
}

// What the groups above a button say is kept between changes; every change that can alter it
// (a move, a group's switch or setting, a group coming) must reach the button.
TEST_F(ControlTest, AButtonFollowsTheGroupsAboveItAsTheyChange) {
    // The panel covers the root, so the button stays under (50, 50) whether it hangs below the
    // root or the panel, and a lost click is never due to a missed hit.
    GameObject& panel = root.CreateChild("Panel");
    panel.transform().Stretch();
    GameObject& object = Box(root, "Button", {0, 0, 100, 100});
    Button& button = object.AddComponent<Button>();
    int clicks = 0;
    Connection connection = button.onClick.Connect([&] { ++clicks; });
    // Returns the clicks of this one tap, not the running total, so each expectation stands by
    // itself.
    const auto clicked = [&] {
        const int before = clicks;
        pointer.Tap({50, 50});
        return clicks - before;
    };
    EXPECT_EQ(clicked(), 1);
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    group.interactable(false);
    EXPECT_EQ(clicked(), 1) << "the group is not above the button yet";
    object.SetParent(&panel);
    EXPECT_EQ(clicked(), 0) << "moved below a group that refuses";
    group.enabled(false);
    EXPECT_EQ(clicked(), 1) << "a disabled group has no say";
    group.enabled(true);
    EXPECT_EQ(clicked(), 0);
    group.interactable(true);
    EXPECT_EQ(clicked(), 1);
    // The panel's group is enabled and interactable by now, so the refusal can come only from the
    // group on the button's object.
    object.AddComponent<CanvasGroup>().interactable(false);
    EXPECT_EQ(clicked(), 0) << "a group on the button's own object";
}

// The look follows the groups above on the next update, whatever changed what they say; a frame
// in which nothing changed leaves the look as it is.
TEST_F(ControlTest, AButtonsTintFollowsTheGroupsAboveItOnTheNextUpdate) {
    GameObject& panel = root.CreateChild("Panel");
    panel.transform().Stretch();
    GameObject& object = Box(root, "Button", {0, 0, 100, 100});
    Image& image = *object.GetComponent<Image>();
    Button& button = object.AddComponent<Button>();
    const Color normal = button.colors().normalColor;
    const Color disabled = button.colors().disabledColor;
    // The first frame lets a change show. The second, with nothing changed in between, must keep
    // that tint.
    const auto tintAfterFrames = [&] {
        Frame(scene);
        Frame(scene);
        return image.stateTint();
    };
    EXPECT_EQ(tintAfterFrames(), normal);
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    group.interactable(false);
    EXPECT_EQ(tintAfterFrames(), normal) << "the group is not above the button yet";
    object.SetParent(&panel);
    EXPECT_EQ(tintAfterFrames(), disabled) << "moved below a group that refuses";
    group.enabled(false);
    EXPECT_EQ(tintAfterFrames(), normal) << "a disabled group has no say";
    group.enabled(true);
    EXPECT_EQ(tintAfterFrames(), disabled);
    // The panel's group still refuses here; the button's own group cuts it off and is itself
    // interactable by default.
    object.AddComponent<CanvasGroup>().ignoreParentGroups(true);
    EXPECT_EQ(tintAfterFrames(), normal) << "a group on the button that ignores those above";
    // The refusing group is now on the root instead of the panel. The button's own group must shut
    // out this new ancestor as well.
    object.SetParent(&root);
    group.interactable(true);
    root.AddComponent<CanvasGroup>().interactable(false);
    EXPECT_EQ(tintAfterFrames(), normal) << "still ignoring the groups above";
}

TEST_F(ControlTest, ToggleGroupKeepsOneOn) {
    ToggleGroup& group = root.AddComponent<ToggleGroup>();
    std::vector<std::string> changes;
    std::vector<Toggle*> toggles;
    std::vector<Connection> connections;
    for (int i = 0; i < 3; ++i) {
        // The boxes stand side by side, 100 wide: T0 covers x from 0 to 100 and T1 from 100 to
        // 200, so a tap at x = 150 lands on T1.
        GameObject& o =
            Box(root, "T" + std::to_string(i), {100.0f * static_cast<float>(i), 0, 100, 100});
        Toggle& t = o.AddComponent<Toggle>();
        t.group(&group);
        // The index is captured by value because each listener runs after the loop has moved on.
        // The vector keeps the connections alive; dropped here, they would end at once.
        connections.push_back(t.onValueChanged.Connect(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); }));
        toggles.push_back(&t);
    }
    pointer.Tap({50, 50});
    pointer.Tap({150, 50});
    // The toggle that was on reports going off before the new one reports coming on.
    EXPECT_THAT(changes, ElementsAre("0+", "0-", "1+"));
    changes.clear();
    pointer.Tap({150, 50});
    EXPECT_TRUE(toggles[1]->isOn()) << "the last one on stays on";
    EXPECT_TRUE(changes.empty());

    // With switching off allowed, the same tap that was refused above now leaves the group with
    // none on.
    group.allowSwitchOff(true);
    pointer.Tap({150, 50});
    EXPECT_FALSE(group.AnyTogglesOn());

    // A destroyed member leaves the group.
    toggles[2]->isOn(true);
    Destroy(toggles[2]->gameObject());
    Frame(scene);
    EXPECT_EQ(group.toggles().size(), 2u);
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(ControlTest, EventTriggerAddsPressFeedbackWithoutTakingDrags) {
    // A scrolling list whose row is a button with press feedback attached from outside.
    GameObject& view = Box(root, "View", {0, 0, 300, 200});
    GameObject& content = view.CreateChild("Content");
    // The content is 600 high in a view of 200, which leaves room to scroll.
    ui_test::PlaceAt(content, {0, 0, 300, 600});
    view.AddComponent<ScrollRect>().content(&content);
    GameObject& row = Box(content, "Row", {0, 0, 300, 100});
    Button& button = row.AddComponent<Button>();
    EventTrigger& trigger = row.AddComponent<EventTrigger>();
    std::vector<std::string> heard;
    Connection down =
        trigger.onPointerDown.Connect([&](PointerEventData&) { heard.push_back("down"); });
    Connection up = trigger.onPointerUp.Connect([&](PointerEventData&) { heard.push_back("up"); });
    Connection click = button.onClick.Connect([&] { heard.push_back("click"); });

    pointer.Tap({100, 50});
    EXPECT_THAT(heard, ElementsAre("down", "up", "click"));
    heard.clear();

    // The pointer moves up by 30, which starts a drag. The row still gets its down and up, the
    // scroll rect above it takes the drag, and the click is dropped. The content's top goes from 0
    // to -30.
    pointer.Down({100, 50});
    pointer.Move({100, 20});
    pointer.Up({100, 20});
    EXPECT_THAT(heard, ElementsAre("down", "up"));
    EXPECT_FLOAT_EQ(content.transform().WorldRect().y, -30.0f) << "the list scrolled";
}

}  // namespace
}  // namespace engine
