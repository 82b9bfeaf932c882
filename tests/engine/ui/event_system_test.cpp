/*
 * Checks which object a screen point hits and which pointer events follow, in what order and to
 * whom. Scenes are built from overlapping boxes; some tests ask Raycast directly, while others
 * feed pointer steps to the event system and compare the entries that Journal components write
 * into one shared list. Taking the list empties it, so each expectation covers just the steps
 * since the last one. Hooks on a journal let a handler change the scene, cancel, or destroy
 * objects in the middle of a delivery. The tables cover hit order, changes between two pointer
 * frames, clicks and destruction.
 */
#include "engine/ui/event_system.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ui_test::Box;
using ui_test::Frame;
using ui_test::Pointer;
using ui_test::Screen;

// Writes "<label>.<event>" for every pointer event it receives; a hook per event may act on it.
class Journal : public Component,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler,
                public IPointerEnterHandler,
                public IPointerExitHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler,
                public IDropHandler {
  public:
    // The list is kept by reference and shared by several journals, which is what makes the order
    // between objects visible. It must still exist whenever an event can arrive.
    Journal(std::vector<std::string>& out, std::string label)
        : out_(out), label_(std::move(label)) {}

    // Keyed by the short names passed to Note, such as "down" or "begin". An event without an
    // entry is only written down. Assigning to a key replaces the hook that was there.
    std::map<std::string, std::function<void(PointerEventData&)>> hooks;

    void OnPointerDown(PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(PointerEventData& d) override { Note("click", d); }
    void OnPointerEnter(PointerEventData& d) override { Note("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Note("exit", d); }
    void OnBeginDrag(PointerEventData& d) override { Note("begin", d); }
    void OnDrag(PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Note("end", d); }
    void OnDrop(PointerEventData& d) override { Note("drop", d); }

  private:
    // The entry is written before the hook runs, so it is there even if the hook destroys the
    // object, and anything the hook sets off appears after it.
    void Note(const std::string& event, PointerEventData& d) {
        out_.push_back(label_ + "." + event);
        if (auto it = hooks.find(event); it != hooks.end()) {
            it->second(d);
        }
    }
    std::vector<std::string>& out_;
    std::string label_;
};

// Only a click handler: a target that has no drag behaviour.
class ClickOnly : public Component, public IPointerClickHandler {
  public:
    explicit ClickOnly(int& clicks) : clicks_(clicks) {}
    void OnPointerClick(PointerEventData&) override { ++clicks_; }

  private:
    int& clicks_;
};

// The scene, event system and pointer are each built from the one before, so their declaration
// order matters.
class EventSystemTest : public ::testing::Test {
  protected:
    Scene scene;
    EventSystem events{scene};
    Pointer pointer{events};
    std::vector<std::string> journal;

    // Returns the journal so that a test can add hooks. One object may carry several journals with
    // different labels.
    Journal& Listen(GameObject& o, std::string label) {
        return o.AddComponent<Journal>(journal, std::move(label));
    }
    // Hands out the entries and leaves the list empty. Calling it without using the result
    // discards what came before.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
    // Journal entries that are not hover events.
    std::vector<std::string> TakePresses() {
        // Hover entries are filtered out and also lost, since Take has already emptied the list.
        // The match is on text, so a label must not itself contain ".enter" or ".exit".
        std::vector<std::string> out;
        for (auto& e : Take()) {
            if (e.find(".enter") == std::string::npos && e.find(".exit") == std::string::npos) {
                out.push_back(e);
            }
        }
        return out;
    }
    std::string HitName(Vec2 p) {
        GameObject* hit = events.Raycast(p);
        return hit != nullptr ? hit->name() : "none";
    }
};

struct HitCase {
    const char* name;
    // Builds two overlapping boxes "Low" and "High" (and whatever else the case needs) around
    // the point (100, 100).
    std::function<void(Scene&)> build;
    // The name of the object that must be hit, or "none" when the raycast must return null.
    const char* expected;
};

class HitOrderTest : public ::testing::TestWithParam<HitCase> {};

// No frame runs between building the scene and the raycast, so the hit test has to work out
// positions and order from the scene as it stands.
TEST_P(HitOrderTest, TopmostEligibleGraphicWins) {
    Scene scene;
    EventSystem events(scene);
    GetParam().build(scene);
    GameObject* hit = events.Raycast({100, 100});
    EXPECT_EQ(hit != nullptr ? hit->name() : "none", GetParam().expected);
}

// Covers 50 to 150 on both axes, so a box placed with it directly under a screen root contains the
// point (100, 100).
const Rect kAround{50, 50, 100, 100};

INSTANTIATE_TEST_SUITE_P(
    Cases, HitOrderTest,
    ::testing::Values(
        HitCase{"LaterSiblingIsOnTop",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    Box(root, "High", kAround);
                },
                "High"},
        HitCase{"ChildIsOverParent",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    GameObject& low = Box(root, "Low", kAround);
                    // Child positions count from the parent's corner, so this box covers the same
                    // 50 to 150 on screen as its parent, and only the depth decides.
                    Box(low, "High", {0, 0, 100, 100});
                },
                "High"},
        HitCase{"RaycastTargetOffIsSkipped",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    // The upper box is still there and in front, but it no longer takes hits, so
                    // the point falls through to the one below.
                    Box(root, "High", kAround).GetComponent<Image>()->raycastTarget(false);
                },
                "Low"},
        HitCase{"GroupNotBlockingLetsHitsThrough",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    GameObject& group = root.CreateChild("Group");
                    group.transform().Stretch();
                    group.AddComponent<CanvasGroup>().blocksRaycasts(false);
                    Box(group, "High", kAround);
                },
                "Low"},
        HitCase{"GroupIgnoringParentsBlocksAgain",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    GameObject& outer = root.CreateChild("Outer");
                    outer.transform().Stretch();
                    outer.AddComponent<CanvasGroup>().blocksRaycasts(false);
                    GameObject& inner = outer.CreateChild("Inner");
                    inner.transform().Stretch();
                    // The inner group keeps its default of blocking. By ignoring the groups above,
                    // it makes its boxes hittable again inside an outer group that lets hits
                    // through.
                    inner.AddComponent<CanvasGroup>().ignoreParentGroups(true);
                    Box(inner, "High", kAround);
                },
                "High"},
        HitCase{"HigherSortingOrderWinsOverLaterRoot",
                [](Scene& s) {
                    // The dialog is created first, so by root order alone the game would lie on
                    // top. Its sorting order of 10 has to outweigh that.
                    GameObject& dialog = Screen(s, "Dialog");
                    dialog.AddComponent<Canvas>().sortingOrder(10);
                    Box(dialog, "High", kAround);
                    GameObject& game = Screen(s, "Game");
                    Box(game, "Low", kAround);
                },
                "High"},
        HitCase{"NestedOverrideCanvasLeavesItsRootsLayer",
                [](Scene& s) {
                    GameObject& game = Screen(s, "Game");
                    GameObject& popup = game.CreateChild("Popup");
                    popup.transform().Stretch();
                    Canvas& c = popup.AddComponent<Canvas>();
                    // With the override the popup sorts by its own 5 against the hud's 1. Without
                    // it, it would share the layer of its root, which lies below the hud.
                    c.overrideSorting(true);
                    c.sortingOrder(5);
                    Box(popup, "High", kAround);
                    GameObject& hud = Screen(s, "Hud");
                    hud.AddComponent<Canvas>().sortingOrder(1);
                    Box(hud, "Low", kAround);
                },
                "High"},
        HitCase{"NestedCanvasWithoutOverrideStaysInItsLayer",
                [](Scene& s) {
                    GameObject& game = Screen(s, "Game");
                    GameObject& popup = game.CreateChild("Popup");
                    popup.transform().Stretch();
                    // The 5 has no effect because override sorting is not switched on. The popup
                    // stays in the game's layer, and the hud's 1 puts it on top.
                    popup.AddComponent<Canvas>().sortingOrder(5);
                    Box(popup, "Low", kAround);
                    GameObject& hud = Screen(s, "Hud");
                    hud.AddComponent<Canvas>().sortingOrder(1);
                    Box(hud, "High", kAround);
                },
                "High"},
        HitCase{"DisabledCanvasHidesItsSubtree",
                [](Scene& s) {
                    GameObject& game = Screen(s, "Game");
                    Box(game, "Low", kAround);
                    GameObject& dialog = Screen(s, "Dialog");
                    // The dialog is the later root and would win if its canvas were enabled.
                    // Switching the canvas off takes the whole subtree out of the hit test, not
                    // just the object that holds it.
                    dialog.AddComponent<Canvas>().enabled(false);
                    Box(dialog, "High", kAround);
                },
                "Low"},
        HitCase{"InactiveAndDisabledGraphicsAreSkipped",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    Box(root, "Inactive", kAround).SetActive(false);
                    Box(root, "Disabled", kAround).GetComponent<Image>()->enabled(false);
                },
                "Low"},
        HitCase{"MaskedOutPartIsNotHit",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    GameObject& view = root.CreateChild("View");
                    ui_test::PlaceAt(view, {0, 0, 80, 80});  // ends left of/above the point
                    view.AddComponent<RectMask>();
                    // The box alone reaches to 300 and would cover the point. The mask on its
                    // parent ends at 80 and cuts that part off for hits too.
                    Box(view, "High", {0, 0, 300, 300});
                },
                "Low"},
        HitCase{"RotatedRectangleIsTestedByItsShape",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    // A thin bar centred at (160, 160), turned 45 degrees anticlockwise: its bounds
                    // cover the point, its shape does not.
                    GameObject& bar = Box(root, "High", {0, 0, 200, 10});
                    // With the pivot in the middle, the position below sets the bar's centre and
                    // the turn goes around it.
                    bar.transform().pivot({0.5f, 0.5f});
                    bar.transform().anchoredPosition({160, 160});
                    // The bounds of the turned bar run from about 86 to 234 on both axes, so they
                    // include 100. The point lies 60 left of and 60 above the centre, about 85
                    // away at a right angle to the bar, whose half thickness is 5. Turned the
                    // other way, the bar would pass through the point.
                    bar.transform().rotation(-45);
                },
                "Low"},
        HitCase{"EachObjectIsPlacedFromItsOwnParent",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Low", kAround);
                    // A deep, scaled and turned subtree far from the point, then a sibling whose
                    // child covers it only when placed from that sibling.
                    GameObject& far = Box(root, "Far", {400, 400, 100, 100});
                    far.transform().localScale({0.5f, 2.0f});
                    far.transform().rotation(30);
                    Box(Box(far, "Deeper", {10, 10, 50, 50}), "Deepest", {5, 5, 20, 20});
                    GameObject& near = root.CreateChild("Near");
                    ui_test::PlaceAt(near, {40, 40, 10, 10});
                    // Placed from Near at (40, 40), this box covers 60 to 160 on screen. It is hit
                    // well outside its 10 by 10 parent, because no mask limits it.
                    Box(near, "High", {20, 20, 100, 100});
                },
                "High"},
        HitCase{"NestedLayerIsPlacedThroughTheObjectsAboveIt",
                [](Scene& s) {
                    GameObject& game = Screen(s, "Game");
                    GameObject& offset = game.CreateChild("Offset");
                    ui_test::PlaceAt(offset, {60, 60, 200, 200});
                    GameObject& popup = offset.CreateChild("Popup");
                    ui_test::PlaceAt(popup, {0, 0, 100, 100});
                    Canvas& c = popup.AddComponent<Canvas>();
                    c.overrideSorting(true);
                    // Sorting alone must not cut the popup off from the placement above it. If the
                    // offset of 60 were lost, the box would end at (60, 60), miss the point and
                    // leave the hit to the hud.
                    c.sortingOrder(5);
                    Box(popup, "High", {0, 0, 60, 60});  // (60, 60) to (120, 120) on screen
                    GameObject& hud = Screen(s, "Hud");
                    hud.AddComponent<Canvas>().sortingOrder(1);
                    Box(hud, "Low", kAround);
                },
                "High"},
        HitCase{"NothingUnderThePoint",
                [](Scene& s) {
                    GameObject& root = Screen(s, "Root");
                    Box(root, "Far", {400, 400, 50, 50});
                },
                "none"}),
    ui_test::CaseName);

// A change between two pointer frames over the same point: the hit after it is the one a new
// event system finds, whatever the first frame's hit test kept of the scene's layers.
struct ChangeCase {
    const char* name;
    // Builds the scene around the point (100, 100); every case has a box "Low" in the root
    // "Game" below whatever the change brings up or takes away.
    std::function<void(Scene&)> build;
    // Gets just the scene, so a change looks up the objects it needs by name or path.
    std::function<void(Scene&)> change;
    // Name of the hovered object after the first pointer frame, or "none". The next field is the
    // same after the change.
    const char* before;
    const char* after;
};

class HitAfterChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(HitAfterChangeTest, FollowsTheSceneBetweenPointerFrames) {
    Scene scene;
    EventSystem events(scene);
    Pointer pointer(events);
    const auto hovered = [&events] {
        return events.hovered() != nullptr ? events.hovered()->name() : std::string("none");
    };
    // The root "Game" and its box exist before build runs, so cases may look them up and add to
    // them.
    Box(Screen(scene, "Game"), "Low", kAround);
    GetParam().build(scene);
    // The pointer goes to the same point both times, so a different hover can come only from the
    // change to the scene.
    pointer.Move({100, 100});
    EXPECT_EQ(hovered(), GetParam().before);
    GetParam().change(scene);
    pointer.Move({100, 100});
    EXPECT_EQ(hovered(), GetParam().after);
    // A new event system has kept nothing from earlier frames. Comparing it with the expected name
    // as well tells a wrong expectation apart from an outdated layer list.
    EventSystem fresh(scene);
    GameObject* hit = fresh.Raycast({100, 100});
    EXPECT_EQ(hit != nullptr ? hit->name() : "none", GetParam().after);
}

// Takes a path such as "Game/High" or just the name of a nested object such as "Popup", and must
// also find inactive objects, since one case activates the dialog through it. The object has to
// exist, because the result is dereferenced.
GameObject& At(Scene& scene, const char* path) {
    return *scene.Find(path);
}

// A root "Dialog" with a Canvas of sorting order 5 and a box "High" over the point.
GameObject& Dialog(Scene& scene) {
    GameObject& dialog = Screen(scene, "Dialog");
    dialog.AddComponent<Canvas>().sortingOrder(5);
    Box(dialog, "High", kAround);
    return dialog;
}

// Below "Game/Holder", a nested layer "Popup" (override sorting, order 5) with a box "High".
GameObject& Popup(Scene& scene) {
    // The holder stands between the root and the nested layer, so cases can mask, group or move
    // something above the layer without touching its canvas.
    GameObject& holder = At(scene, "Game").CreateChild("Holder");
    holder.transform().Stretch();
    GameObject& popup = holder.CreateChild("Popup");
    popup.transform().Stretch();
    Canvas& canvas = popup.AddComponent<Canvas>();
    canvas.overrideSorting(true);
    canvas.sortingOrder(5);
    Box(popup, "High", kAround);
    return popup;
}

// For cases that need nothing beyond the "Game" root and "Low" box the test sets up.
void NoBuild(Scene&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitAfterChangeTest,
    ::testing::Values(
        ChangeCase{"LayerAdded", NoBuild, [](Scene& s) { Dialog(s); }, "Low", "High"},
        ChangeCase{"LayerDeactivated", [](Scene& s) { Dialog(s); },
                   [](Scene& s) { At(s, "Dialog").SetActive(false); }, "High", "Low"},
        ChangeCase{"LayerActivated", [](Scene& s) { Dialog(s).SetActive(false); },
                   [](Scene& s) { At(s, "Dialog").SetActive(true); }, "Low", "High"},
        ChangeCase{"LayerHandedToDestroy", [](Scene& s) { Dialog(s); },
                   [](Scene& s) { Destroy(At(s, "Dialog")); }, "High", "Low"},
        ChangeCase{"LayerReleased", [](Scene& s) { Dialog(s); },
                   [](Scene& s) {
                       Destroy(At(s, "Dialog"));
                       // Unlike the case before, the object is really released here and not just
                       // handed to Destroy, so nothing kept from the first hit test may still
                       // refer to it.
                       s.FlushDestroyed();
                   },
                   "High", "Low"},
        ChangeCase{"CanvasDisabled", [](Scene& s) { Dialog(s); },
                   [](Scene& s) { At(s, "Dialog").GetComponent<Canvas>()->enabled(false); }, "High",
                   "Low"},
        ChangeCase{"SortingOrderLowered",
                   [](Scene& s) {
                       // Gives the game an order of its own to be compared with: the dialog goes
                       // from 5 to 0 and so falls below this 1, although it is the later root.
                       At(s, "Game").AddComponent<Canvas>().sortingOrder(1);
                       Dialog(s);
                   },
                   [](Scene& s) { At(s, "Dialog").GetComponent<Canvas>()->sortingOrder(0); },
                   "High", "Low"},
        ChangeCase{"RootMovedBeforeTheOther",
                   [](Scene& s) { Box(Screen(s, "Later"), "High", kAround); },
                   [](Scene& s) { At(s, "Later").SetAsFirstSibling(); }, "High", "Low"},
        ChangeCase{"SiblingMovedInsideALayer",
                   [](Scene& s) { Box(At(s, "Game"), "High", kAround); },
                   [](Scene& s) { At(s, "Game/High").SetAsFirstSibling(); }, "High", "Low"},
        ChangeCase{"ObjectDeactivatedInsideALayer",
                   [](Scene& s) { Box(At(s, "Game"), "High", kAround); },
                   [](Scene& s) { At(s, "Game/High").SetActive(false); }, "High", "Low"},
        ChangeCase{"NestedLayerLeftItsParentsLayer",
                   [](Scene& s) {
                       GameObject& popup = Popup(s);
                       // The order of 5 stays set but counts for nothing until the change switches
                       // the override back on. Then the popup leaves the game's layer and rises
                       // above the cover.
                       popup.GetComponent<Canvas>()->overrideSorting(false);
                       // Drawn under a later box of the root's layer until it sorts alone.
                       Box(At(s, "Game"), "Cover", kAround);
                   },
                   [](Scene& s) { At(s, "Popup").GetComponent<Canvas>()->overrideSorting(true); },
                   "Cover", "High"},
        ChangeCase{"NestedLayerMovedUnderAnInactiveObject",
                   [](Scene& s) {
                       Popup(s);
                       // The shelf is inactive. The popup stays active itself, but moving it below
                       // the shelf takes its layer out of the hit test.
                       At(s, "Game").CreateChild("Shelf").SetActive(false);
                   },
                   [](Scene& s) { At(s, "Popup").SetParent(&At(s, "Shelf")); }, "High", "Low"},
        ChangeCase{"MaskAboveANestedLayerMovedOverThePoint",
                   [](Scene& s) {
                       GameObject& holder = *Popup(s).parent();
                       // The holder's mask first ends at 80, short of the point, and clips the
                       // popup's box even though the popup sorts as a layer of its own. Growing
                       // the holder to 200 uncovers the point.
                       ui_test::PlaceAt(holder, {0, 0, 80, 80});
                       holder.AddComponent<RectMask>();
                   },
                   [](Scene& s) {
                       ui_test::PlaceAt(At(s, "Holder"), {0, 0, 200, 200});
                   },
                   "Low", "High"},
        ChangeCase{
            "GroupAboveANestedLayerStoppedBlocking",
            [](Scene& s) {
                Popup(s);
                // The new group blocks by default, so the first hit is unchanged. Switching that
                // off must reach through to the nested layer.
                At(s, "Holder").AddComponent<CanvasGroup>();
            },
            [](Scene& s) { At(s, "Holder").GetComponent<CanvasGroup>()->blocksRaycasts(false); },
            "High", "Low"}),
    ui_test::CaseName);

TEST_F(EventSystemTest, EnterAndExitFollowThePointerDeepestFirst) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 200, 200});
    GameObject& inner = Box(a, "Inner", {0, 0, 50, 50});
    GameObject& b = Box(root, "B", {300, 0, 100, 100});
    Listen(a, "a");
    Listen(inner, "inner");
    Listen(b, "b");

    // Both boxes contain the point. Entering reaches the hit object first and then its parent.
    pointer.Move({10, 10});
    EXPECT_THAT(Take(), ElementsAre("inner.enter", "a.enter"));
    pointer.Move({20, 20});
    EXPECT_THAT(Take(), IsEmpty()) << "no repeat while the pointer stays over the same objects";
    // The point has left the inner box but not A, so only the inner one gets an exit. A stays
    // entered and hears nothing.
    pointer.Move({100, 100});
    EXPECT_THAT(Take(), ElementsAre("inner.exit"));
    // Exits for the old objects come before enters for the new ones.
    pointer.Move({350, 50});
    EXPECT_THAT(Take(), ElementsAre("a.exit", "b.enter"));
    pointer.Leave();
    EXPECT_THAT(Take(), ElementsAre("b.exit"));
}

TEST_F(EventSystemTest, HoverChangesWhenTheSceneChangesUnderAStillPointer) {
    GameObject& root = Screen(scene, "Root");
    GameObject& low = Box(root, "Low", {0, 0, 100, 100});
    Listen(low, "low");
    pointer.Move({10, 10});
    Take();

    GameObject& cover = Box(root, "Cover", {0, 0, 100, 100});
    Listen(cover, "cover");
    // The position has not changed; the hover is tested again with every pointer step, so a box
    // that appeared on top takes over.
    pointer.Move({10, 10});
    EXPECT_THAT(Take(), ElementsAre("low.exit", "cover.enter"));
}

struct ClickCase {
    const char* name;
    std::vector<Vec2> moves;  // pointer positions between press and release
    Vec2 release;
    bool targetDrags;  // the pressed object also handles drags
    int clicks;
};

class ClickTest : public ::testing::TestWithParam<ClickCase> {};

// Counts clicks through one of two handlers. The journal also handles drags, so a long enough move
// turns the press into a drag. The other takes clicks alone, so there is nothing to drag.
TEST_P(ClickTest, ClickOnlyWithoutDragAndOverThePressedObject) {
    const ClickCase& c = GetParam();
    Scene scene;
    EventSystem events(scene);
    Pointer pointer(events);
    GameObject& root = Screen(scene, "Root");
    GameObject& target = Box(root, "Target", {0, 0, 200, 200});
    Box(root, "Other", {300, 0, 200, 200});
    int clicks = 0;
    std::vector<std::string> journal;
    if (c.targetDrags) {
        target.AddComponent<Journal>(journal, "t").hooks["click"] = [&](PointerEventData&) {
            ++clicks;
        };
    } else {
        target.AddComponent<ClickOnly>(clicks);
    }
    pointer.Down({100, 100});
    for (Vec2 p : c.moves) {
        pointer.Move(p);
    }
    pointer.Up(c.release);
    EXPECT_EQ(clicks, c.clicks);
}

// The target covers 0 to 200 and the press is at (100, 100). The wobble stays within 5 of it and
// still clicks. A move of 30 starts a drag, and coming back to the start does not bring the click
// back. Without a drag handler, even the move to (150, 150) leaves the click intact, since the
// release is over the target.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickTest,
    ::testing::Values(ClickCase{"Tap", {}, {100, 100}, true, 1},
                      ClickCase{
                          "SmallWobbleStillClicks", {{104, 103}, {97, 102}}, {103, 100}, true, 1},
                      ClickCase{"DragSuppressesClick", {{130, 100}}, {100, 100}, true, 0},
                      ClickCase{"ReleaseOverAnotherObject", {}, {400, 100}, true, 0},
                      ClickCase{"ReleaseOverNothing", {}, {650, 900}, true, 0},
                      ClickCase{"NoDragHandlerMeansNoDrag", {{150, 150}}, {120, 100}, false, 1}),
    ui_test::CaseName);

// A board-like scene: a piece in slot A, slot B beside it. The piece turns its graphic's hits off
// when its drag begins, so that the slot under the pointer receives the drop.
struct BoardScene {
    Scene scene;
    EventSystem events{scene};
    Pointer pointer{events};
    std::vector<std::string> journal;
    GameObject* slotA = nullptr;
    GameObject* slotB = nullptr;
    GameObject* piece = nullptr;
    Journal* pieceJournal = nullptr;
    Journal* slotBJournal = nullptr;

    // Slot A covers 0 to 100 and slot B 200 to 300 on the x axis. The piece is a child of slot A
    // and covers 10 to 90 within it, so a press at (50, 50) lands on the piece.
    BoardScene() {
        GameObject& root = Screen(scene, "Root");
        slotA = &Box(root, "SlotA", {0, 0, 100, 100});
        slotB = &Box(root, "SlotB", {200, 0, 100, 100});
        piece = &Box(*slotA, "Piece", {10, 10, 80, 80});
        slotA->AddComponent<Journal>(journal, "slotA");
        slotBJournal = &slotB->AddComponent<Journal>(journal, "slotB");
        pieceJournal = &piece->AddComponent<Journal>(journal, "piece");
        // Tests that assign their own "begin" or "end" hook replace these two, and must switch the
        // hits themselves if they need it.
        pieceJournal->hooks["begin"] = [this](PointerEventData&) {
            piece->GetComponent<Image>()->raycastTarget(false);
        };
        pieceJournal->hooks["end"] = [this](PointerEventData&) {
            piece->GetComponent<Image>()->raycastTarget(true);
        };
    }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
    std::vector<std::string> TakePresses() {
        std::vector<std::string> out;
        for (auto& e : Take()) {
            if (e.find(".enter") == std::string::npos && e.find(".exit") == std::string::npos) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Any label other than "piece" or "slotA" means slot B.
    Journal& JournalOf(const std::string& label) {
        GameObject* o = label == "piece" ? piece : (label == "slotA" ? slotA : slotB);
        return *o->GetComponent<Journal>();
    }
    GameObject* Object(const std::string& label) {
        return label == "piece" ? piece : (label == "slotA" ? slotA : slotB);
    }
};

class DragTest : public ::testing::Test {
  protected:
    BoardScene b;
};

TEST_F(DragTest, FullSequenceInReleaseOrder) {
    b.pointer.Down({50, 50});
    b.pointer.Move({55, 50});  // within the threshold
    // At 30 from the press the drag begins, and its first drag event follows in the same step.
    // Hover is settled before the drag is handled, so the hits switched off in the begin hook show
    // as exits only at the next move.
    b.pointer.Move({80, 50});
    b.pointer.Move({250, 50});
    // The release goes to the piece first, then the slot under the pointer gets the drop, and the
    // piece hears the end last. No click follows, because the press became a drag.
    b.pointer.Up({250, 50});
    EXPECT_THAT(b.Take(), ElementsAre("piece.enter", "slotA.enter", "piece.down", "piece.begin",
                                      "piece.drag", "piece.exit", "slotA.exit", "slotB.enter",
                                      "piece.drag", "piece.up", "slotB.drop", "piece.end"));
    EXPECT_FALSE(b.events.dragging());
    EXPECT_FALSE(b.events.pressing());
}

TEST_F(DragTest, HandlersSeeTheirPartOfThePress) {
    // Handlers get the event data by reference and it changes as the press goes on, so copies are
    // kept for the checks at the end.
    std::optional<PointerEventData> atBegin;
    std::optional<PointerEventData> atDrop;
    b.pieceJournal->hooks["begin"] = [&](PointerEventData& d) {
        atBegin = d;
        b.piece->GetComponent<Image>()->raycastTarget(false);
    };
    b.slotBJournal->hooks["drop"] = [&](PointerEventData& d) { atDrop = d; };
    b.pointer.Down({50, 50});
    b.pointer.Move({70, 60});
    b.pointer.Move({240, 40});
    b.pointer.Up({240, 40});

    ASSERT_TRUE(atBegin.has_value());
    EXPECT_EQ(atBegin->pressPosition, (Vec2{50, 50}));
    EXPECT_EQ(atBegin->position, (Vec2{70, 60}));
    // The step from (50, 50) to (70, 60) gives (20, 10). As this is the first move, it is also the
    // distance from the press.
    EXPECT_EQ(atBegin->delta, (Vec2{20, 10}));
    EXPECT_EQ(atBegin->pointerDrag, b.piece);
    EXPECT_EQ(atBegin->pointerPress, b.piece);
    EXPECT_TRUE(atBegin->dragging);
    ASSERT_TRUE(atDrop.has_value());
    // The drop handler on slot B learns what was dropped from pointerDrag, while pointerEnter
    // names the slot itself. The drag still counts as running at this point.
    EXPECT_EQ(atDrop->pointerDrag, b.piece);
    EXPECT_EQ(atDrop->pointerEnter, b.slotB);
    EXPECT_TRUE(atDrop->dragging);
}

TEST_F(DragTest, DropCancelsTheReturnThatPointerUpStarted) {
    // Pointer up sends the piece home unless something cancels it; a drop on another slot does,
    // and takes the piece there. Only the order up, then drop, lets the drop win.
    bool returning = false;
    b.pieceJournal->hooks["up"] = [&](PointerEventData&) { returning = true; };
    b.slotBJournal->hooks["drop"] = [&](PointerEventData&) {
        returning = false;
        b.piece->SetParent(b.slotB);
    };
    b.pieceJournal->hooks["end"] = [&](PointerEventData&) {
        b.piece->GetComponent<Image>()->raycastTarget(true);
        // The up hook sets the flag, the drop clears it and moves the piece, and this last hook
        // finds nothing to undo. With the drop delivered first, the up would set the flag again
        // and the piece would go back to slot A.
        if (returning) {
            b.piece->SetParent(b.slotA);
        }
    };
    b.pointer.Down({50, 50});
    b.pointer.Move({250, 50});
    b.pointer.Up({250, 50});
    EXPECT_FALSE(returning);
    EXPECT_EQ(b.piece->parent(), b.slotB);
}

TEST_F(DragTest, ReleaseOverNothingDropsNowhere) {
    b.pointer.Down({50, 50});
    // No box lies at this point. The drop is left out, but the piece still hears up and end, so a
    // handler can rely on the end to tidy up after a begun drag.
    b.pointer.Move({600, 900});
    b.pointer.Up({600, 900});
    EXPECT_THAT(b.TakePresses(),
                ElementsAre("piece.down", "piece.begin", "piece.drag", "piece.up", "piece.end"));
}

TEST_F(DragTest, BeginDragHandlerCanCancelTheDrag) {
    b.pieceJournal->hooks["begin"] = [](PointerEventData& d) { d.CancelDrag(); };
    b.pointer.Down({50, 50});
    b.pointer.Move({80, 50});
    // Moving on after the cancel must not begin the drag again. The piece still gets its up,
    // because the press itself was not cancelled.
    b.pointer.Move({250, 50});
    b.pointer.Up({250, 50});
    EXPECT_THAT(b.TakePresses(), ElementsAre("piece.down", "piece.begin", "piece.up"))
        << "no drag, drop, end drag or click after a cancelled begin";
}

struct DestroyCase {
    const char* name;
    const char* handler;  // whose handler destroys
    const char* event;    // in which event
    const char* victim;   // what it destroys
    std::vector<std::string> expected;
};

class DestroyDuringDispatch : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyDuringDispatch, LaterDeliveriesSkipDestroyedObjects) {
    const DestroyCase& c = GetParam();
    BoardScene b;
    Journal& handler = b.JournalOf(c.handler);
    GameObject* victim = b.Object(c.victim);
    // Copies the hook already there, if any, so that the piece still switches its hits off at
    // "begin". Looking up a key without a hook creates an empty one, which the check below skips.
    auto previous = handler.hooks[c.event];
    handler.hooks[c.event] = [previous, victim](PointerEventData& d) {
        if (previous) {
            previous(d);
        }
        // The object is only marked here, so the handler that is running stays valid even when it
        // destroys its own object. The release comes with the frame further down.
        Destroy(*victim);
    };
    b.pointer.Down({50, 50});
    b.pointer.Move({250, 50});
    b.pointer.Up({250, 50});
    EXPECT_THAT(b.TakePresses(), ::testing::ElementsAreArray(c.expected));

    // Once the destroyed objects are released, the pointer goes on working with what is left.
    Frame(b.scene);
    // The victim has been released and its pointer must not be used, so the expectation goes by
    // the case's label. A tap where a destroyed slot B used to be gives no entries; otherwise the
    // slot gets a full tap.
    b.pointer.Tap({250, 50});
    const std::vector<std::string> slotBTap{"slotB.down", "slotB.up", "slotB.click"};
    EXPECT_THAT(b.TakePresses(), ::testing::ElementsAreArray(std::string(c.victim) == "slotB"
                                                                 ? std::vector<std::string>{}
                                                                 : slotBTap));
}

// An event addressed to a destroyed object is left out, and the rest of the sequence goes on:
// without slot B there is no drop but still an end, and a piece destroyed in the drop gets no end.
// Destroying slot A takes the piece with it as its child, so even the drag due in the same step is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestroyDuringDispatch,
    ::testing::Values(
        DestroyCase{"UpDestroysDropTarget",
                    "piece",
                    "up",
                    "slotB",
                    {"piece.down", "piece.begin", "piece.drag", "piece.up", "piece.end"}},
        DestroyCase{"UpDestroysDraggedPiece",
                    "piece",
                    "up",
                    "piece",
                    {"piece.down", "piece.begin", "piece.drag", "piece.up"}},
        DestroyCase{"DropDestroysDraggedPiece",
                    "slotB",
                    "drop",
                    "piece",
                    {"piece.down", "piece.begin", "piece.drag", "piece.up", "slotB.drop"}},
        DestroyCase{"DownDestroysPressedPiece", "piece", "down", "piece", {"piece.down"}},
        DestroyCase{"BeginDestroysStartSlotWithThePiece",
                    "piece",
                    "begin",
                    "slotA",
                    {"piece.down", "piece.begin"}}),
    ui_test::CaseName);

TEST_F(EventSystemTest, DestroyedHoveredObjectGetsNoExit) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 100, 100});
    Listen(a, "a");
    pointer.Move({50, 50});
    Take();
    Destroy(a);
    Frame(scene);
    // The pointer is still inside the area A used to cover. The released object gets no exit, and
    // the system must no longer name it as hovered.
    pointer.Move({60, 60});
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(events.hovered(), nullptr);
}

TEST_F(EventSystemTest, EventGoesToTheFirstHandlingAncestorAndAllItsHandlers) {
    GameObject& root = Screen(scene, "Root");
    GameObject& card = Box(root, "Card", {0, 0, 200, 200});
    GameObject& label = Box(card, "Label", {0, 0, 100, 50});  // no handler of its own
    Listen(card, "first");
    Listen(card, "second");
    (void)label;
    // The tap hits the label, which handles nothing, so the search goes up to the card. Both
    // journals there get each event, in the order they were added, before the next event starts.
    pointer.Tap({20, 20});
    EXPECT_THAT(TakePresses(), ElementsAre("first.down", "second.down", "first.up", "second.up",
                                           "first.click", "second.click"));
}

TEST_F(EventSystemTest, CancelPointerEndsADragWithoutDropOrClick) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 300, 300});
    Listen(a, "a");
    pointer.Down({50, 50});
    pointer.Move({150, 50});
    Take();
    // The drag is closed with up and end, and the hover with an exit. The object handles drops and
    // clicks too, so their absence means that a cancel does not count as a release.
    events.CancelPointer();
    EXPECT_THAT(Take(), ElementsAre("a.up", "a.end", "a.exit"));
    EXPECT_FALSE(events.pressing());
}

TEST_F(EventSystemTest, NewPressWithoutReleaseEndsThePreviousOne) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 300, 300});
    Listen(a, "a");
    pointer.Down({50, 50});
    pointer.Move({150, 50});
    // The second press arrives while a drag is running. The old one is closed as if cancelled,
    // without drop or click, before the new down is delivered.
    pointer.Down({150, 50});
    EXPECT_THAT(TakePresses(),
                ElementsAre("a.down", "a.begin", "a.drag", "a.up", "a.end", "a.down"));
}

TEST_F(EventSystemTest, PressAndReleaseInOneSampleIsATap) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 300, 300});
    Listen(a, "a");
    // One sample carries both a press and a release. No press was running, so the press comes
    // first and the two make a complete tap.
    events.Process({{50, 50}, true, false, true, true});
    EXPECT_THAT(TakePresses(), ElementsAre("a.down", "a.up", "a.click"));
}

TEST_F(EventSystemTest, ReleaseAndNewPressInOneSampleKeepTheirOrder) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 300, 300});
    Listen(a, "a");
    pointer.Down({50, 50});
    // Again both in one sample, but now a press is running, so the release must end that one
    // before the new press starts. Taken the other way round, the new press would be lost at once.
    events.Process({{60, 50}, true, true, true, true});
    EXPECT_THAT(TakePresses(), ElementsAre("a.down", "a.up", "a.click", "a.down"));
    EXPECT_TRUE(events.pressing());
    // The press begun in the combined sample is a full one of its own: it ends with its own up and
    // click.
    pointer.Up({60, 50});
    EXPECT_THAT(TakePresses(), ElementsAre("a.up", "a.click"));
}

TEST_F(EventSystemTest, HandlerThatDisablesTheSystemEndsThePressOnce) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 300, 300});
    Journal& j = Listen(a, "a");
    // Switching the system off inside the click closes the hover with one exit. The up has already
    // been delivered and must not come a second time.
    j.hooks["click"] = [this](PointerEventData&) { events.enabled(false); };
    // A cancel from inside the enter delivery leaves no entry of its own, and the down that
    // follows still arrives.
    j.hooks["enter"] = [this](PointerEventData&) { events.CancelPointer(); };
    pointer.Tap({50, 50});
    EXPECT_THAT(Take(), ElementsAre("a.enter", "a.down", "a.up", "a.click", "a.exit"));
    // The system is still off from the first click, so this tap reaches nobody.
    pointer.Tap({50, 50});
    EXPECT_THAT(Take(), ElementsAre());
}

TEST_F(EventSystemTest, DisabledSystemIgnoresThePointer) {
    GameObject& root = Screen(scene, "Root");
    GameObject& a = Box(root, "A", {0, 0, 300, 300});
    Listen(a, "a");
    events.enabled(false);
    pointer.Tap({50, 50});
    EXPECT_THAT(Take(), IsEmpty());
    events.enabled(true);
    // Nothing was noted while the system was off, not even the hover, so this tap starts with an
    // enter.
    pointer.Tap({50, 50});
    EXPECT_THAT(Take(), ElementsAre("a.enter", "a.down", "a.up", "a.click"));
}

}  // namespace
}  // namespace engine
