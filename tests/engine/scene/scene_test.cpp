/*
 * Drives a Scene by hand and compares what its components wrote into a journal, or what its
 * searches and transforms return, with the expected values. In most lifecycle tests a Recorder
 * appends a line per hook call, Frame runs the scene's phases in their fixed order, and Take
 * drains the journal between checks. Because the hooks write at the moment they are called, the
 * journal shows both the order of calls and whether a call happened at once or waited for a phase.
 * The journal must outlive the scene whose components hold a reference to it. The later tests need
 * no frames: they read rectangles and hit tests straight after setting a transform.
 */
#include "engine/scene/scene.hpp"

#include "engine/core/time.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using ::testing::ElementsAre;

// Writes every lifecycle call into a shared journal as "<label>.<hook>".
class Recorder : public Component {
  public:
    // The journal is held by reference, so it has to live longer than the component; the label is
    // a private copy.
    Recorder(std::vector<std::string>& journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    // The note is written before the hook runs, so entries caused by the hook stand after
    // "<label>.Start" in the journal.
    void Start() override {
        Note("Start");
        if (onStart) {
            onStart();
        }
    }
    // Here too the note comes first: when the hook destroys or activates something, the resulting
    // entries follow this component's own "Update".
    void Update() override {
        Note("Update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

    std::function<void()> onStart;
    std::function<void()> onUpdate;

  private:
    void Note(const char* hook) { journal_.push_back(label_ + "." + hook); }
    std::vector<std::string>& journal_;
    std::string label_;
};

// The order of phases matters to the expectations: Starts run before updates, so a new component
// can start and update in one frame, and the flush comes last, so OnDisable and OnDestroy of a
// destroyed object end the frame's entries. The clock is not moved here; tests with routines call
// Time's BeginFrame themselves first.
void Frame(Scene& scene) {
    scene.RunStarts();
    scene.RunUpdates();
    scene.RunRoutines();
    scene.FlushDestroyed();
}

class SceneTest : public ::testing::Test {
  protected:
    // The journal outlives the scene: the scene's destruction still writes OnDestroy into it.
    std::vector<std::string> journal;
    // Members are destroyed in reverse order of declaration, so this one has to stay below the
    // journal.
    Scene scene;

    Recorder& AddRecorder(GameObject& object, std::string label) {
        return object.AddComponent<Recorder>(journal, std::move(label));
    }
    // Hands out the entries and leaves the journal empty, so the next check sees just what
    // happened since this call.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

// Follows one component from creation to destruction. Awake and OnEnable are called inside
// AddComponent, Start waits for the first frame, and the second frame brings an Update without
// another Start.
TEST_F(SceneTest, LifecycleRunsInOrderAndDestroyIsDeferred) {
    GameObject& obj = scene.CreateObject("A");
    AddRecorder(obj, "a");
    EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable"));

    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.Update"));
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.Update"));

    // Switching an object off or on calls its hook inside SetActive, before any phase runs. The
    // frame between the two switches must leave the journal empty.
    obj.SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable"));
    Frame(scene);
    EXPECT_TRUE(Take().empty());
    obj.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a.OnEnable"));

    Destroy(obj);
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    EXPECT_EQ(scene.Find("A"), nullptr) << "a destroyed object is no longer found";
    // The object is still held by the scene when this frame begins, yet it gets no further Update:
    // just the flush at the end reaches it.
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable", "a.OnDestroy"));
    EXPECT_TRUE(scene.roots().empty());
}

// The child's own flag is true, but its parent is off, so it is not active in the hierarchy. Awake
// is held back until the parent is switched on, and then comes together with OnEnable.
TEST_F(SceneTest, InactiveObjectIsAwokenOnFirstActivation) {
    GameObject& parent = scene.CreateObject("P");
    parent.SetActive(false);
    GameObject& child = parent.CreateChild("C");
    AddRecorder(child, "c");
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("c.Awake", "c.OnEnable"));
}

TEST_F(SceneTest, DisabledComponentIsAwokenButNotEnabledOrUpdated) {
    GameObject& obj = scene.CreateObject("A");
    // The object is switched off before the component is added, since on an active object
    // AddComponent would call Awake and OnEnable before the component could be disabled.
    obj.SetActive(false);
    Recorder& r = AddRecorder(obj, "a");
    r.enabled(false);
    obj.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a.Awake"));
    Frame(scene);
    EXPECT_TRUE(Take().empty());
    // Enabling makes up for both missed steps: OnEnable comes at once and the Start in the next
    // frame, ahead of the first Update.
    r.enabled(true);
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.OnEnable", "a.Start", "a.Update"));
}

TEST_F(SceneTest, UpdatesFollowHierarchyOrder) {
    GameObject& first = scene.CreateObject("First");
    GameObject& second = scene.CreateObject("Second");
    GameObject& child = first.CreateChild("Child");
    // The components are added in the order second, child, first, so a list kept in order of
    // creation would fail here. The expected order is a parent, then its children, then the next
    // root.
    AddRecorder(second, "second");
    AddRecorder(child, "child");
    AddRecorder(first, "first");
    Frame(scene);
    Take();
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("first.Update", "child.Update", "second.Update"));

    // Moving a root reorders its whole subtree: the very next pass visits Second before First and
    // Child.
    second.SetAsFirstSibling();
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("second.Update", "first.Update", "child.Update"));
}

TEST_F(SceneTest, DestroyDuringOwnUpdateAndDuringDispatchIsSafe) {
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    Recorder& ra = AddRecorder(a, "a");
    Recorder& rb = AddRecorder(b, "b");
    Frame(scene);
    Take();

    // Lifetime gives a handle that expires as soon as Destroy is called, although the component
    // itself is kept until the flush. Code that holds such a handle can tell a doomed component
    // from a live one within the same frame.
    std::weak_ptr<const void> bLife = rb.Lifetime();
    // The hook is running inside the component it destroys, so the release has to wait until the
    // pass is over. B comes after A in the pass and must be skipped: the journal has no
    // "b.Update".
    ra.onUpdate = [&] {
        Destroy(a);  // itself
        Destroy(b);  // a later object of the same pass
        EXPECT_TRUE(bLife.expired());
    };
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.Update", "a.OnDisable", "a.OnDestroy", "b.OnDisable",
                                    "b.OnDestroy"));
    EXPECT_TRUE(scene.roots().empty());
}

TEST_F(SceneTest, OnDestroyMayDestroyOtherObjects) {
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    struct Chain : Component {
        GameObject* other = nullptr;
        // This runs while the scene is already flushing, so it adds to the list of objects to
        // release during the flush. One Frame must still clear both roots, which means the flush
        // picks up late additions.
        void OnDestroy() override { Destroy(*other); }
    };
    a.AddComponent<Chain>().other = &b;
    Destroy(a);
    Frame(scene);
    EXPECT_TRUE(scene.roots().empty());
}

// Awake and OnEnable come at once, but the Start phase of that frame is already over when an
// Update creates the object. In the next frame "late.Start" stands before "a.Update", because all
// Starts precede the updates.
TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject& a = scene.CreateObject("A");
    Recorder& ra = AddRecorder(a, "a");
    Frame(scene);
    Take();
    ra.onUpdate = [&] {
        ra.onUpdate = nullptr;
        AddRecorder(scene.CreateObject("Late"), "late");
    };
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.Update", "late.Awake", "late.OnEnable"));
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("late.Start", "a.Update", "late.Update"));
}

TEST_F(SceneTest, ComponentAddedDuringStartStartsAndUpdatesInTheSameFrame) {
    GameObject& a = scene.CreateObject("A");
    Recorder& ra = AddRecorder(a, "a");
    // The child is created while Starts are running, so its own Start must be picked up before
    // that phase ends. The update pass begins later and therefore already includes the piece.
    ra.onStart = [&] { AddRecorder(a.CreateChild("Piece"), "piece"); };
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable", "a.Start", "piece.Awake",
                                    "piece.OnEnable", "piece.Start", "a.Update", "piece.Update"));
}

TEST_F(SceneTest, AChainOfStartsThatKeepsCreatingIsCutAndGoesOnNextFrame) {
    // Each Start creates the next link, without end.
    std::function<void(GameObject&)> link = [&](GameObject& parent) {
        GameObject& child = parent.CreateChild("Link");
        // Links are created one inside the other: a link's Start makes its child, whose own Start
        // then becomes due. The function is captured by reference, so it has to outlive the frames
        // that call it.
        AddRecorder(child, "link").onStart = [&link, &child] { link(child); };
    };
    link(scene.CreateObject("Root"));
    const auto starts = [this] {
        const auto all = Take();
        return std::count(all.begin(), all.end(), "link.Start");
    };
    Take();
    Frame(scene);
    // A pass starts one link, which creates the next one for the following pass, so the number of
    // Starts equals the number of passes allowed. The link left over is not lost: it is the first
    // to start in the next frame, which again reaches the limit.
    EXPECT_EQ(starts(), Scene::kStartPasses);
    Frame(scene);
    EXPECT_EQ(starts(), Scene::kStartPasses);
}

TEST_F(SceneTest, TemplateComponentsAwakeAfterTheWholeTreeExists) {
    struct LooksForSibling : Component {
        bool sawSibling = false;
        // Looks for a sibling that the template creates after this component. If Awake ran inside
        // AddComponent, as it does for an active object outside a template, the search would find
        // nothing.
        void Awake() override { sawSibling = gameObject().parent()->Find("Later") != nullptr; }
    };
    scene.RegisterTemplate("Panel", [](GameObject& root) {
        root.CreateChild("Early").AddComponent<LooksForSibling>();
        root.CreateChild("Later");
    });
    GameObject* panel = scene.Instantiate("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_TRUE(panel->Find("Early")->GetComponent<LooksForSibling>()->sawSibling);
    // A name without a registered template gives null, and no object is created.
    EXPECT_EQ(scene.Instantiate("Missing"), nullptr);
}

TEST_F(SceneTest, FindsByPathAndByName) {
    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& board = canvas.CreateChild("Board");
    GameObject& slot = board.CreateChild("ItemSlot_3");
    EXPECT_EQ(scene.Find("Canvas/Board/ItemSlot_3"), &slot);
    EXPECT_EQ(scene.Find("ItemSlot_3"), &slot);
    // In this search a path names direct children step by step, so leaving out Board finds
    // nothing. A bare name, as in the check above, matches at any depth.
    EXPECT_EQ(scene.Find("Canvas/ItemSlot_3"), nullptr);
    EXPECT_EQ(canvas.Find("Board/ItemSlot_3"), &slot);
    EXPECT_EQ(slot.Path(), "Canvas/Board/ItemSlot_3");
}

TEST_F(SceneTest, FindAllStartsAPathAtAnyNamedObject) {
    GameObject& main = scene.CreateObject("MainScene");
    GameObject& dialog = main.CreateChild("ADUpgradeSlotDialog");
    GameObject& video = dialog.CreateChild("Panel").CreateChild("VideoButton");
    GameObject& gain = main.CreateChild("GainGoldUI");
    GameObject& claim = gain.CreateChild("Frame").CreateChild("ClaimButton");
    GameObject& extraTitle = dialog.CreateChild("Frame").CreateChild("Title");
    GameObject& gainTitle = gain.Find("Frame")->CreateChild("Title");
    GameObject& settings = scene.CreateObject("SettingsPage");
    GameObject& settingsTitle = settings.CreateChild("Title");
    GameObject& gone = main.CreateChild("Gone");
    // Destroyed but not flushed, so the object still exists while the cases run; the case "Gone"
    // shows that the search leaves it out.
    Destroy(gone);
    struct Case {
        const char* path;
        std::vector<GameObject*> matches;
    };
    // Unlike Find, FindAll lets names be skipped between two parts of a path. A leading slash does
    // not tie the path to a root: GainGoldUI is a child of MainScene and still matches. For
    // "Frame/Title" both dialogs match, while the title of SettingsPage does not, having no Frame
    // above it.
    const Case cases[] = {
        {"ADUpgradeSlotDialog/Panel/VideoButton", {&video}},   // starts below a root
        {"ADUpgradeSlotDialog/VideoButton", {&video}},         // a later name lies anywhere below
        {"MainScene/GainGoldUI/Frame/ClaimButton", {&claim}},  // starts at a root
        {"MainScene/ClaimButton", {&claim}},
        {"ClaimButton", {&claim}},
        {"/GainGoldUI/Frame", {gain.Find("Frame")}},
        {"GainGoldUI/Title", {&gainTitle}},
        {"Frame/Title", {&extraTitle, &gainTitle}},  // ambiguous: every match, in order
        {"Title", {&extraTitle, &gainTitle, &settingsTitle}},
        {"MainScene/Title", {&extraTitle, &gainTitle}},
        {"Panel/ClaimButton", {}},
        {"ClaimButton/Frame", {}},
        {"Gone", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // Vectors of pointers are compared, so the matches must be the same objects in the same
        // hierarchy order, without duplicates.
        EXPECT_EQ(scene.FindAll(c.path), c.matches) << c.path;
    }
}

// Searches by name follow every way an object's name or place changes, in a scene large enough
// that its index of names grows several times.
TEST_F(SceneTest, SearchesByNameFollowRenamesReleasesAndMoves) {
    GameObject& list = scene.CreateObject("List");
    for (int i = 0; i < 300; ++i) {
        // Makes 601 objects with the list, 300 of which share the name "Close" and so differ just
        // by their parent.
        list.CreateChild("Row_" + std::to_string(i)).CreateChild("Close");
    }
    // Looks the row up by its current name on every call, so after a rename or a release the old
    // number gives null.
    const auto row = [&list](int i) { return list.Find("Row_" + std::to_string(i)); };
    ASSERT_EQ(scene.FindAll("Close").size(), 300u);
    EXPECT_EQ(scene.FindAll("Row_299/Close"), std::vector<GameObject*>{row(299)->Find("Close")});

    GameObject& picked = *row(5);
    // The reference is taken before the rename, since row(5) cannot find the object afterwards.
    // The child was not touched, but paths through the new name must reach it.
    picked.name("Picked");
    EXPECT_TRUE(scene.FindAll("Row_5").empty());
    EXPECT_EQ(scene.FindAll("Picked/Close"), std::vector<GameObject*>{picked.Find("Close")});
    EXPECT_EQ(scene.Find("Picked"), &picked);

    Destroy(*row(7));
    // Releases the row and its Close at once instead of waiting for a frame. The object created
    // next may take over the freed memory, so a stale entry under the old name could point at the
    // wrong object.
    scene.FlushDestroyed();
    GameObject& fresh = list.CreateChild("Fresh");
    EXPECT_TRUE(scene.FindAll("Row_7").empty());
    EXPECT_TRUE(scene.FindAll("Row_7/Close").empty());
    EXPECT_EQ(scene.FindAll("List/Fresh"), std::vector<GameObject*>{&fresh});

    GameObject& moved = *row(10)->Find("Close");
    // The moved object keeps its name and changes just its ancestors. It becomes the last child of
    // row 20, so it follows that row's own Close in the result.
    moved.SetParent(row(20));
    EXPECT_TRUE(scene.FindAll("Row_10/Close").empty());
    EXPECT_EQ(scene.FindAll("Row_20/Close"),
              (std::vector<GameObject*>{row(20)->Find("Close"), &moved}));

    // A move among siblings changes the order of results but not their number. Of the 300 Close
    // objects one went with row 7, and the one moved from row 10 still counts, which leaves 299.
    row(30)->SetAsFirstSibling();
    EXPECT_EQ(scene.FindAll("Close").front(), row(30)->Find("Close"));
    EXPECT_EQ(scene.Find("Close"), row(30)->Find("Close"));
    EXPECT_EQ(scene.FindAll("Close").size(), 299u);
}

TEST_F(SceneTest, PersistentObjectsSurviveReload) {
    GameObject& keep = scene.CreateObject("Keep");
    keep.persistent(true);
    AddRecorder(keep, "keep");
    AddRecorder(scene.CreateObject("Drop"), "drop");
    Take();
    // Reload releases the other roots at once: the hooks are in the journal although no frame ran.
    // The persistent object gets no calls, so it is neither disabled nor woken again.
    scene.Reload();
    EXPECT_THAT(Take(), ElementsAre("drop.OnDisable", "drop.OnDestroy"));
    ASSERT_EQ(scene.roots().size(), 1u);
    EXPECT_EQ(scene.roots()[0]->name(), "Keep");
}

TEST_F(SceneTest, ReparentingUnderInactiveParentDisables) {
    GameObject& hidden = scene.CreateObject("Hidden");
    hidden.SetActive(false);
    GameObject& obj = scene.CreateObject("Obj");
    AddRecorder(obj, "o");
    Take();
    // The object's own flag stays on; the inactive parent alone disables it. Moving it back to the
    // top level enables it without a second Awake or Start entry.
    obj.SetParent(&hidden);
    EXPECT_THAT(Take(), ElementsAre("o.OnDisable"));
    obj.SetParent(nullptr);
    EXPECT_THAT(Take(), ElementsAre("o.OnEnable"));
}

TEST_F(SceneTest, ApplicationHooksReachActiveComponents) {
    AddRecorder(scene.CreateObject("On"), "on");
    GameObject& off = scene.CreateObject("Off");
    AddRecorder(off, "off");
    off.SetActive(false);
    Take();
    scene.SendApplicationPause(true);
    scene.SendApplicationPause(false);
    EXPECT_THAT(Take(), ElementsAre("on.Pause", "on.Resume"));
}

// The counter is kept by reference across the waits, so it must outlive the routine. It is raised
// before the first wait, which is why starting the routine already counts one.
Routine CountFrames(int& counter) {
    for (;;) {
        ++counter;
        co_await NextFrame();
    }
}

TEST_F(SceneTest, RoutinesRunWhileActiveAndEndWithDeactivationOrDestruction) {
    // The clock is shared by the whole process, so it is reset before the test and again at its
    // end.
    Time::Instance().Reset();
    GameObject& obj = scene.CreateObject("A");
    Recorder& r = AddRecorder(obj, "a");
    int counter = 0;
    r.StartRoutine(CountFrames(counter));
    EXPECT_EQ(counter, 1) << "a routine runs up to its first wait when started";
    for (int i = 0; i < 3; ++i) {
        Time::Instance().BeginFrame(1.0f / 60, 0);
        Frame(scene);
    }
    // One count from the start plus one from each of the three frames. Deactivation then removes
    // the routine rather than pausing it, so activating the object again does not bring it back.
    // The second routine raises the counter to 5 when started, and the destroyed object's frame
    // adds nothing.
    EXPECT_EQ(counter, 4);
    obj.SetActive(false);
    EXPECT_EQ(r.routines().Count(), 0u);
    obj.SetActive(true);
    r.StartRoutine(CountFrames(counter));
    Destroy(obj);
    Time::Instance().BeginFrame(1.0f / 60, 0);
    Frame(scene);
    EXPECT_EQ(counter, 5) << "a destroyed object's routines are not stepped";
    Time::Instance().Reset();
}

// The update order after a change of the hierarchy: the scene's lists must follow every way an
// object can come, move or come back.
struct OrderCase {
    const char* name;
    // The journal is passed along so that a change can add further Recorders that write to the
    // same place.
    std::function<void(Scene&, std::vector<std::string>&)> change;
    std::vector<std::string> updates;  // the frame after the change
};

class UpdateOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(UpdateOrderTest, FollowsTheHierarchyAfterTheChange) {
    std::vector<std::string> journal;
    {
        Scene scene;
        // First (a) / Mid (m) / Last (l), First has a child Kid (k).
        GameObject& first = scene.CreateObject("First");
        first.AddComponent<Recorder>(journal, "a");
        first.CreateChild("Kid").AddComponent<Recorder>(journal, "k");
        scene.CreateObject("Mid").AddComponent<Recorder>(journal, "m");
        scene.CreateObject("Last").AddComponent<Recorder>(journal, "l");
        Frame(scene);
        GetParam().change(scene, journal);
        // Lets Starts and pending releases caused by the change happen first. The journal is then
        // cleared, so just the updates of one settled frame are compared.
        Frame(scene);
        journal.clear();
        Frame(scene);
        std::vector<std::string> updates;
        for (const std::string& entry : journal) {
            if (entry.ends_with(".Update")) {
                // Cuts off the seven characters of ".Update", so "a.Update" becomes "a".
                updates.push_back(entry.substr(0, entry.size() - 7));
            }
        }
        EXPECT_EQ(updates, GetParam().updates);
    }
}

// The name must exist in the scene, since the result is dereferenced. Inactive objects are found
// as well, which the cases that switch an object off and on again rely on.
GameObject& Named(Scene& scene, const char* name) {
    return *scene.Find(name);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateOrderTest,
                         ::testing::Values(
                             OrderCase{"Unchanged",
                                       [](Scene&, std::vector<std::string>&) {},
                                       {"a", "k", "m", "l"}},
                             OrderCase{"NewChildOfAnEarlierObject",
                                       [](Scene& scene, std::vector<std::string>& journal) {
                                           // The new object comes last in time but belongs right
                                           // after its parent, ahead of Last.
                                           Named(scene, "Mid")
                                               .CreateChild("New")
                                               .AddComponent<Recorder>(journal, "n");
                                       },
                                       {"a", "k", "m", "n", "l"}},
                             OrderCase{
                                 "NewComponentBeforeTheChildren",
                                 [](Scene& scene, std::vector<std::string>& journal) {
                                     // Components of one object run in the order they were added,
                                     // and all of them before the object's children.
                                     Named(scene, "First").AddComponent<Recorder>(journal, "b");
                                 },
                                 {"a", "b", "k", "m", "l"}},
                             OrderCase{
                                 "NewComponentsOfALaterThenAnEarlierObject",
                                 [](Scene& scene, std::vector<std::string>& journal) {
                                     // The later place is filled before the earlier one, so
                                     // appending new components to the end of the list would give
                                     // the wrong order.
                                     Named(scene, "Last").AddComponent<Recorder>(journal, "z");
                                     Named(scene, "Kid").AddComponent<Recorder>(journal, "j");
                                 },
                                 {"a", "k", "j", "m", "l", "z"}},
                             OrderCase{"MovedToAnotherParent",
                                       [](Scene& scene, std::vector<std::string>&) {
                                           Named(scene, "Last").SetParent(&Named(scene, "First"));
                                       },
                                       {"a", "k", "l", "m"}},
                             OrderCase{"MovedAmongSiblings",
                                       [](Scene& scene, std::vector<std::string>&) {
                                           // Last moves from index 2 to index 1 and pushes Mid
                                           // behind it.
                                           Named(scene, "Last").SetSiblingIndex(1);
                                       },
                                       {"a", "k", "l", "m"}},
                             OrderCase{"DeactivatedAndBackInItsPlace",
                                       [](Scene& scene, std::vector<std::string>&) {
                                           Named(scene, "First").SetActive(false);
                                           // A frame runs without First, so the scene has to take
                                           // its components out of the pass and later put them
                                           // back at the front, not at the end.
                                           Frame(scene);
                                           Named(scene, "First").SetActive(true);
                                       },
                                       {"a", "k", "m", "l"}},
                             OrderCase{"ParentDeactivated",
                                       [](Scene& scene, std::vector<std::string>&) {
                                           Named(scene, "First").SetActive(false);
                                       },
                                       {"m", "l"}},
                             OrderCase{"ReactivatedAfterAMove",
                                       [](Scene& scene, std::vector<std::string>&) {
                                           Named(scene, "Mid").SetActive(false);
                                           Frame(scene);
                                           // The move happens while Mid is inactive, so its return
                                           // must use the new place and not the one it had when it
                                           // was switched off.
                                           Named(scene, "Mid").SetAsLastSibling();
                                           Named(scene, "Mid").SetActive(true);
                                       },
                                       {"a", "k", "l", "m"}},
                             OrderCase{
                                 "Destroyed",
                                 [](Scene& scene,
                                    std::vector<std::string>&) { Destroy(Named(scene, "Kid")); },
                                 {"a", "m", "l"}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A component whose Update cannot be seen from outside its class is still updated.
class HiddenUpdate : public Component {
  public:
    int updates = 0;

  private:
    // Access does not affect a virtual call, so the base class can still reach this override. Code
    // outside the class cannot name it, however, so deciding whether a type has its own Update
    // must not depend on that.
    void Update() override { ++updates; }
};

// No Update of its own: never called, never counted.
class Idle : public Component {};

TEST_F(SceneTest, OnlyComponentsWithAnUpdateOfTheirOwnAreUpdated) {
    GameObject& root = scene.CreateObject("Root");
    for (int i = 0; i < 100; ++i) {
        root.CreateChild("Idle" + std::to_string(i)).AddComponent<Idle>();
    }
    AddRecorder(root.CreateChild("Busy"), "busy");
    HiddenUpdate& hidden = root.CreateChild("Hidden").AddComponent<HiddenUpdate>();
    Frame(scene);
    Frame(scene);
    EXPECT_EQ(hidden.updates, 2);
    // The count belongs to the last pass alone: Busy and Hidden make two, with the 100 idle
    // components left out.
    EXPECT_EQ(scene.lastUpdateCount(), 2u) << "the idle components cost nothing";
}

TEST_F(SceneTest, WhatBecomesDueDuringAPassWaitsForTheNextFrame) {
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    GameObject& c = scene.CreateObject("C");
    Recorder& ra = AddRecorder(a, "a");
    AddRecorder(b, "b");
    AddRecorder(c, "c");
    Frame(scene);
    // The frame after this switch leaves B out of the pass, so that its return below happens to a
    // component that was not due.
    b.SetActive(false);
    Frame(scene);
    Take();
    bool changed = false;
    ra.onUpdate = [&] {
        // The flag makes the hook act in the first frame only; later frames leave both objects as
        // they are.
        if (!std::exchange(changed, true)) {
            b.SetActive(true);   // was not due when the pass began
            c.SetActive(false);  // was due, but no longer is at its turn
        }
    };
    Frame(scene);
    // B comes after A in the hierarchy and is active by its turn, yet it is not updated, because
    // what is due is fixed when the pass begins. C was due, but its state is checked again at its
    // turn.
    EXPECT_THAT(Take(), ElementsAre("a.Update", "b.OnEnable", "c.OnDisable"));
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("a.Update", "b.Update"));
}

// Runs a hook from its Start or its Update.
class Hook : public Component {
  public:
    // Unlike Recorder, this component writes nothing, so its own calls do not mix with the entries
    // a test compares.
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    void Start() override {
        if (onStart) {
            onStart();
        }
    }
    void Update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
};

// A component's first Start, however often its object or itself is switched off and on before
// the frame that starts it, and whatever the frame's Starts do meanwhile.
struct StartCase {
    const char* name;
    // Acts on the object "O", whose component "o" was just added, before any frame ran.
    std::function<void(Scene&, Recorder&)> before;
    // The calls of both frames stand in one list: "o.Start", "o.Update", "o.Update" means that the
    // first frame started and updated the component and the second updated it once more.
    std::vector<std::string> frames;  // Start and Update calls of "o" in the next two frames
};

// GoogleTest finds this function by the argument's type and uses it to describe the parameter;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(FirstStartTest, StartsOnceWhenItIsFirstActiveAndEnabled) {
    std::vector<std::string> journal;
    Scene scene;
    GameObject& object = scene.CreateObject("O");
    Recorder& recorder = object.AddComponent<Recorder>(journal, "o");
    GetParam().before(scene, recorder);
    // Drops Awake, OnEnable and whatever the case's switches wrote, so the list starts with the
    // first frame.
    journal.clear();
    Frame(scene);
    Frame(scene);
    std::vector<std::string> calls;
    for (const std::string& entry : journal) {
        if (entry.ends_with(".Start") || entry.ends_with(".Update")) {
            calls.push_back(entry);
        }
    }
    EXPECT_EQ(calls, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStartTest,
    ::testing::Values(
        StartCase{"QueuedOnce", [](Scene&, Recorder&) {}, {"o.Start", "o.Update", "o.Update"}},
        StartCase{"SwitchedOffAndOnBeforeTheFrame",
                  [](Scene& scene, Recorder& o) {
                      // By now the Start is already due. Each switch back on could ask for it
                      // again, but the component must still start just once.
                      o.enabled(false);
                      o.enabled(true);
                      scene.Find("O")->SetActive(false);
                      scene.Find("O")->SetActive(true);
                  },
                  {"o.Start", "o.Update", "o.Update"}},
        StartCase{"DisabledThroughItsFirstStartPass",
                  [](Scene& scene, Recorder& o) {
                      // The first frame's Starts find the component disabled, and the hook enables
                      // it during that frame's updates, too late for either phase. The second
                      // frame therefore gives the only Start and the only Update.
                      o.enabled(false);
                      // Enabled again by a later frame's Update: it starts in the frame after.
                      scene.CreateObject("Other").AddComponent<Hook>().onUpdate = [&o] {
                          o.enabled(true);
                      };
                  },
                  {"o.Start", "o.Update"}},
        StartCase{"EnabledAgainByAStartOfTheSamePass",
                  [](Scene& scene, Recorder& o) {
                      o.enabled(false);
                      // The component is enabled while the Starts are still running, so it can
                      // start and update in that same frame, in contrast to the case above.
                      scene.CreateObject("Other").AddComponent<Hook>().onStart = [&o] {
                          o.enabled(true);
                      };
                  },
                  {"o.Start", "o.Update", "o.Update"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneTest, AReloadFromAStartSkipsTheStartsOfWhatItReleased) {
    GameObject& keeper = scene.CreateObject("Keeper");
    keeper.persistent(true);
    Recorder& reloader = AddRecorder(keeper, "keeper");
    // The reload releases "dropped" while its Start is due in the same phase. The scene must skip
    // it instead of calling into a released component, and the phase must go on, as
    // "keeper.Update" shows.
    reloader.onStart = [this] { scene.Reload(); };
    AddRecorder(scene.CreateObject("Dropped"), "dropped");
    Take();
    Frame(scene);
    EXPECT_THAT(Take(), ElementsAre("keeper.Start", "dropped.OnDisable", "dropped.OnDestroy",
                                    "keeper.Update"));
}

Routine CountFramesFrom(int* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame();
    }
}

TEST_F(SceneTest, RoutinesOfAnObjectActivatedDuringTheFrameWaitForTheNext) {
    Time::Instance().Reset();
    const auto frame = [this] {
        Time::Instance().BeginFrame(1.0f / 60, 0);
        Frame(scene);
    };
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    Recorder& ra = AddRecorder(a, "a");
    Recorder& rb = AddRecorder(b, "b");
    // Switched off before the routine starts, because a deactivation afterwards would end the
    // routine instead of leaving it waiting.
    b.SetActive(false);
    int counter = 0;
    // Started on the runner itself, not through the component: still the scene's to step.
    rb.routines().Start(CountFramesFrom(&counter));
    ASSERT_EQ(counter, 1);
    frame();
    EXPECT_EQ(counter, 1) << "an inactive object's routine waits";
    bool activated = false;
    ra.onUpdate = [&] {
        if (!std::exchange(activated, true)) {
            b.SetActive(true);
        }
    };
    // B becomes active during the updates, before the routine phase of the same frame, but its
    // routine is still not stepped. The counter stays at 1 and reaches 2 and 3 in the two frames
    // after.
    frame();
    EXPECT_EQ(counter, 1) << "not active when the update pass began";
    frame();
    EXPECT_EQ(counter, 2);
    frame();
    EXPECT_EQ(counter, 3);
    Time::Instance().Reset();
}

// Every object's cached activeInHierarchy against its own flag and its ancestors', after each
// step of a sequence of activations and moves.
TEST_F(SceneTest, ActiveInHierarchyFollowsFlagsAndParents) {
    GameObject& a = scene.CreateObject("A");
    GameObject& b = a.CreateChild("B");
    GameObject& c = b.CreateChild("C");
    GameObject& d = scene.CreateObject("D");
    GameObject& e = d.CreateChild("E");
    GameObject* all[] = {&a, &b, &c, &d, &e};
    // Works out the answer without the cached value: an object is active in the hierarchy when its
    // own flag and those of all its ancestors are on.
    const auto chain = [](const GameObject& o) {
        for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
            if (!p->activeSelf()) {
                return false;
            }
        }
        return true;
    };
    // The steps build on one another, so their order matters. For example, C moves away from the
    // inactive B and becomes active, then goes off with D, to which E belongs. Near the end C is
    // switched on and F created below the inactive A, and both must become active when A is
    // switched on.
    const std::function<void()> steps[] = {
        [&] { b.SetActive(false); }, [&] { c.SetParent(&e); },      [&] { d.SetActive(false); },
        [&] { b.SetParent(&e); },    [&] { d.SetActive(true); },    [&] { c.SetActive(false); },
        [&] { b.SetActive(true); },  [&] { e.SetParent(nullptr); }, [&] { a.SetActive(false); },
        [&] { c.SetParent(&a); },    [&] { c.SetActive(true); },    [&] { a.CreateChild("F"); },
        [&] { a.SetActive(true); },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        steps[step]();
        for (const GameObject* o : all) {
            EXPECT_EQ(o->activeInHierarchy(), chain(*o)) << "step " << step << ", " << o->name();
        }
        // F exists only from the last but one step on; before that the search gives null.
        const GameObject* f = scene.Find("F");
        if (f != nullptr) {
            EXPECT_EQ(f->activeInHierarchy(), chain(*f)) << "step " << step << ", F";
        }
    }
}

// A root of the design screen's size (720 x 1280) with its corner at the world's origin.
GameObject& ScreenRoot(Scene& scene) {
    GameObject& root = scene.CreateObject("Root");
    root.transform().anchors({0, 0}, {0, 0});
    root.transform().pivot({0, 0});
    root.transform().size({720, 1280});
    return root;
}

struct PlacementCase {
    const char* name;
    // Anchors are fractions of the parent's size, and the anchored position leads from the anchor
    // to the item's pivot. Where the two anchors differ on an axis, the size is added to the span
    // between them, so a negative value makes an inset.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, size;
    Rect expected;
};

class RectTransformTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RectTransformTest, PlacesInsideParent) {
    const PlacementCase& c = GetParam();
    Scene scene;
    GameObject& root = ScreenRoot(scene);
    GameObject& panel = root.CreateChild("Panel");
    panel.transform().anchors({0, 0}, {0, 0});
    panel.transform().pivot({0, 0});
    // The panel is away from the origin, so a placement that left out the parent's position would
    // fail.
    panel.transform().anchoredPosition({100, 200});
    panel.transform().size({400, 300});
    GameObject& item = panel.CreateChild("Item");
    item.transform().anchors(c.anchorMin, c.anchorMax);
    item.transform().pivot(c.pivot);
    item.transform().anchoredPosition(c.anchoredPosition);
    item.transform().size(c.size);
    // The rectangles are compared exactly, which works because the cases use whole numbers and
    // halves that floats hold without rounding.
    EXPECT_EQ(item.transform().WorldRect(), c.expected);
}

// The panel covers x 100 to 500 and y 200 to 500. In "Centered" the anchor lies at (300, 350), and
// half the size of 100 x 50 is taken off, giving (250, 325). In "StretchInset" the size is 400 -
// 20 by 300 - 40, which is 380 x 260, around the same centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectTransformTest,
    ::testing::Values(
        PlacementCase{"Centered",
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {0, 0},
                      {100, 50},
                      {250, 325, 100, 50}},
        PlacementCase{
            "TopLeftOffset", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {110, 220, 50, 50}},
        PlacementCase{
            "BottomRightPivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 30}, {460, 470, 40, 30}},
        PlacementCase{
            "StretchInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 220, 380, 260}},
        PlacementCase{
            "StretchWidthOnly", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {100, 440, 400, 60}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(RectTransform, AnchoredChildSitsAtItsAnchorPlusOffset) {
    Scene scene;
    GameObject& root = ScreenRoot(scene);
    // The anchor is the point (720, 0), and the offset leads to (670, 40). The pivot is not set
    // and lies in the middle, so half of 60 x 20 is taken off: (640, 30).
    GameObject& badge = root.CreateChild("Badge", {1, 0}, {-50, 40}, {60, 20});
    EXPECT_EQ(badge.parent(), &root);
    EXPECT_EQ(badge.transform().WorldRect(), (Rect{640, 30, 60, 20}));
}

// Each level's size and matrix come from its parent's: a change at the root reaches a stretched
// grandchild through a scaled parent at once.
TEST(RectTransform, StretchedChainFollowsEachParentsSizeAndScale) {
    Scene scene;
    GameObject& root = ScreenRoot(scene);
    GameObject& panel = root.CreateChild("Panel");
    panel.transform().Stretch();
    panel.transform().size({-20, -40});
    panel.transform().localScale({0.5f, 0.5f});
    GameObject& inner = panel.CreateChild("Inner");
    inner.transform().Stretch();
    inner.transform().size({-100, -100});

    const RectTransform& t = inner.transform();
    // The panel is 700 x 1240 before scaling and the inner object 600 x 1140. The panel's scale
    // halves that to 300 x 570 around the centre (360, 640), so the corner is at (210, 355).
    EXPECT_EQ(t.WorldRect(), (Rect{210, 355, 300, 570}));
    EXPECT_EQ(t.WorldCenter(), (Vec2{360, 640}));
    EXPECT_EQ(t.worldPosition(), (Vec2{360, 640}));
    EXPECT_TRUE(t.ContainsWorldPoint({215, 360}));
    EXPECT_FALSE(t.ContainsWorldPoint({205, 360}));

    root.transform().size({360, 640});
    // RectSize is the size before scaling: 360 - 20 - 100 by 640 - 40 - 100. In the world it is
    // half as large, around the new centre (180, 320).
    EXPECT_EQ(t.RectSize(), (Vec2{240, 500}));
    EXPECT_EQ(t.WorldRect(), (Rect{120, 195, 120, 250}));
    EXPECT_TRUE(t.ContainsWorldPoint({125, 200}));
    // This point was inside before the root shrank, so a matrix kept from the earlier reads would
    // give a hit here.
    EXPECT_FALSE(t.ContainsWorldPoint({250, 360}));
}

TEST(RectTransform, RotationAndScaleAffectHitsAndWorldPosition) {
    Scene scene;
    GameObject& root = ScreenRoot(scene);
    GameObject& bar = root.CreateChild("Bar");
    bar.transform().anchors({0, 0}, {0, 0});
    bar.transform().anchoredPosition({300, 300});
    bar.transform().size({200, 20});
    // The bar's middle is at (300, 300), so it covers x 200 to 400 and y 290 to 310. A quarter
    // turn swaps the two extents, and the two points swap their results.
    EXPECT_TRUE(bar.transform().ContainsWorldPoint({390, 300}));
    EXPECT_FALSE(bar.transform().ContainsWorldPoint({300, 390}));
    bar.transform().rotation(90);
    EXPECT_FALSE(bar.transform().ContainsWorldPoint({390, 300}));
    EXPECT_TRUE(bar.transform().ContainsWorldPoint({300, 390}));
    bar.transform().rotation(0);
    bar.transform().localScale({2, 2});
    // Twice the size gives y 280 to 320, so 318 is inside; without the scale the bar would end at
    // 310.
    EXPECT_TRUE(bar.transform().ContainsWorldPoint({300, 318}));

    bar.transform().worldPosition({500, 600});
    const Vec2 p = bar.transform().worldPosition();
    // The position goes through the parent's transform and back, so the comparison allows for
    // small rounding.
    EXPECT_FLOAT_EQ(p.x, 500);
    EXPECT_FLOAT_EQ(p.y, 600);
}

}  // namespace
}  // namespace engine
