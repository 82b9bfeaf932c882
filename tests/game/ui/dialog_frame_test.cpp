/*
 * Exercises the UI frame without a game around it: dialogs made from templates, the canvas that
 * holds them, the manager that watches it, the opening animation and the router with its screen
 * registry. The fixture gives each test a fresh runtime, and the table tests that need a clean
 * scene per case replace it inside their loop. Much of the state sits behind static access, such
 * as the router's instance, the registry and the event manager. Services, screens and listeners
 * are therefore held by scoped handles, which must not outlive what they refer to.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/board_slots.hpp"
#include "game/services/web_pages.hpp"
#include "game/ui/base_common_dialog.hpp"
#include "game/ui/base_dialog.hpp"
#include "game/ui/base_ui.hpp"
#include "game/ui/dialog_manager.hpp"
#include "game/ui/router_manager.hpp"
#include "game/ui/singleton_dialog.hpp"
#include "game/ui/ui_frame.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble {

// Made by `Instance` from the scene template of the same name, which a test has to register first.
class SampleDialog final : public SingletonDialog<SampleDialog> {};
// No test registers a template for this one.
class UntemplatedDialog final : public SingletonDialog<UntemplatedDialog> {};

namespace {

// Owns the runtime and puts the services back to their defaults around each test. Time moves only
// when a test calls `Frames`.
class UiFrameTest : public ::testing::Test {
  protected:
    UiFrameTest() {
        engine::Time::Instance().Reset();
        runtime_ = test::VirtualRuntime(1'800'000'000'000);
    }
    // The runtime is taken down while `services_` is still alive, so the scene's objects can reach
    // the services until they are gone.
    ~UiFrameTest() override { runtime_.reset(); }

    engine::Scene& scene() { return runtime_->scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime_->StepVirtualFrame();
        }
    }

    test::ServicesReset services_;
    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(UiFrameTest, SingletonDialogTakesItsPlaceUnderTheDialogCanvas) {
    struct Case {
        int childrenBefore;
        // Counted with the new dialog included. Two others make three children, so it stays last
        // at index 2. Three others make four, so it moves below the last three to index 0. Five
        // others make six, which gives index 2.
        std::size_t expectedIndex;
    };
    // With four or more children after the creation, the three last stay above the new dialog.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{3, 0}, Case{5, 2}}) {
        SCOPED_TRACE(c.childrenBefore);
        // The old runtime is gone before the next is made, so two never exist at once and each
        // case starts with an empty canvas.
        runtime_.reset();
        runtime_ = std::make_unique<engine::Runtime>();
        scene().RegisterTemplate(
            "SampleDialog", [](engine::GameObject& root) { root.AddComponent<SampleDialog>(); });
        engine::GameObject& canvas = EnsureDialogCanvas(scene());
        for (int i = 0; i < c.childrenBefore; ++i) {
            canvas.CreateChild("Other" + std::to_string(i));
        }
        SampleDialog* dialog = SampleDialog::Instance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(&dialog->gameObject().parent()->transform(), &canvas.transform());
        EXPECT_EQ(dialog->gameObject().siblingIndex(), c.expectedIndex);
        // Creation leaves the dialog hidden; `Show` is what activates it.
        EXPECT_FALSE(dialog->gameObject().activeSelf());
        // A second call has to return the dialog already made and not build another.
        EXPECT_EQ(SampleDialog::Instance(), dialog);
        dialog->Show();
        EXPECT_TRUE(dialog->gameObject().activeInHierarchy());
    }
}

// Without a template the result is null, so a caller has to check it before use.
TEST_F(UiFrameTest, SingletonDialogWithoutTemplateIsNone) {
    EXPECT_EQ(UntemplatedDialog::Instance(), nullptr);
}

TEST_F(UiFrameTest, SingletonDialogIsMadeAgainAfterItWasDestroyed) {
    scene().RegisterTemplate("SampleDialog",
                             [](engine::GameObject& root) { root.AddComponent<SampleDialog>(); });
    SampleDialog* first = SampleDialog::Instance();
    ASSERT_NE(first, nullptr);
    engine::Destroy(first->gameObject());
    // Gives the destruction a frame to finish before the dialog is asked for again.
    Frames(1);
    SampleDialog* second = SampleDialog::Instance();
    ASSERT_NE(second, nullptr);
    // The state is checked and not the address: the new object may lie where the old one was, so
    // equal pointers would prove nothing.
    EXPECT_FALSE(second->IsDestroyed());
}

TEST_F(UiFrameTest, DialogCanvasIsOnePersistentLayerAboveTheScreen) {
    engine::GameObject& canvas = EnsureDialogCanvas(scene());
    // A second call finds the canvas of the first, so callers may ask for it whenever they need
    // it.
    EXPECT_EQ(&EnsureDialogCanvas(scene()), &canvas);
    EXPECT_TRUE(canvas.persistent());
    ASSERT_NE(canvas.GetComponent<engine::Canvas>(), nullptr);
    EXPECT_GT(canvas.GetComponent<engine::Canvas>()->sortingOrder(), 0);
}

// Notes each state change the dialog manager reports.
class ProbeDialogManager final : public DialogManager {
  public:
    // One entry for each report: true when a dialog appears, false when none is left.
    std::vector<bool> changes;

  protected:
    void OnDialogStateChange(bool present) override { changes.push_back(present); }
};

TEST_F(UiFrameTest, DialogManagerReportsEachChangeOnce) {
    engine::GameObject& canvas = EnsureDialogCanvas(scene());
    engine::GameObject& a = canvas.CreateChild("A");
    engine::GameObject& b = canvas.CreateChild("B");
    // Both are hidden before the manager first looks, so the run starts from "no dialog" and
    // nothing is reported for it.
    a.SetActive(false);
    b.SetActive(false);
    auto& manager = scene().CreateObject("DialogManager").AddComponent<ProbeDialogManager>();
    manager.dialogCanvas.Reset(&canvas);
    Frames(2);
    EXPECT_EQ(DialogManager::Instance, &manager);
    EXPECT_FALSE(manager.isDialogPresent());
    b.SetActive(true);
    Frames(2);
    // A second dialog over an open one is no change, because the manager reports whether there is
    // a dialog and not how many.
    a.SetActive(true);
    Frames(1);
    b.SetActive(false);
    // Both close within the same frame and must give a single false. Together with the opening of
    // `b` that makes two reports for four switches.
    a.SetActive(false);
    Frames(2);
    EXPECT_EQ(manager.changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(manager.isDialogPresentLast);
}

TEST_F(UiFrameTest, BaseDialogOpeningAnimation) {
    // Three mixes of the dialog's `setUpdate` flag and the time scale. At scale 0 the animation
    // finishes only with the flag set; without it the dialog stays at its start.
    struct Case {
        bool setUpdate;
        float timeScale;
        bool finishes;
    };
    for (const Case c :
         {Case{false, 1.0f, true}, Case{true, 0.0f, true}, Case{false, 0.0f, false}}) {
        SCOPED_TRACE(c.setUpdate);
        SCOPED_TRACE(c.timeScale);
        runtime_.reset();
        // The time scale set by the case before would otherwise carry over, and after a scale of 0
        // the next animation could not be relied on to run.
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
        engine::GameObject& root = scene().CreateObject("Root");
        root.transform().pivot({0, 0});
        root.transform().size({720, 1280});
        engine::GameObject& from = root.CreateChild("From");
        from.transform().anchoredPosition({-200, 300});
        engine::GameObject& dialogObject = root.CreateChild("Dialog");
        dialogObject.transform().anchoredPosition({10, 20});
        // Hidden while it is put together, because activating it is what starts the animation; the
        // start object and the flag have to be set by then.
        dialogObject.SetActive(false);
        auto& group = dialogObject.AddComponent<engine::CanvasGroup>();
        auto& dialog = dialogObject.AddComponent<BaseDialog>();
        dialog.startFromTheObject.Reset(&from);
        dialog.setUpdate = c.setUpdate;
        // Measured before the opening moves the dialog; this is the place it has to come back to.
        const engine::Vec2 rest = dialogObject.transform().worldPosition();
        Frames(1);
        engine::Time::Instance().timeScale(c.timeScale);

        dialogObject.SetActive(true);
        // Checked before a frame is stepped: activation itself sets the start values, so the
        // dialog is not seen at full size for a moment.
        EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
        EXPECT_FLOAT_EQ(dialogObject.transform().localScale().x, 0.1f);
        // Half way: flown part of the way, still at the small scale of the growth's delay.
        Frames(8);
        const engine::Vec2 mid = dialogObject.transform().worldPosition();
        EXPECT_FLOAT_EQ(dialogObject.transform().localScale().x, 0.1f);
        // Makes 22 frames since the opening, enough for both the flight and the growth when their
        // clock runs.
        Frames(14);
        const engine::Vec2 end = dialogObject.transform().worldPosition();
        if (c.finishes) {
            // The start object lies to the left, at -200 against 10, so a dialog still on its way
            // has a smaller x than at rest.
            EXPECT_LT(mid.x, rest.x);
            EXPECT_NEAR(end.x, rest.x, 1e-3);
            EXPECT_NEAR(end.y, rest.y, 1e-3);
            EXPECT_FLOAT_EQ(dialogObject.transform().localScale().x, 1.0f);
            EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
        } else {
            // With the clock stopped the dialog has not left the start object and is still
            // invisible.
            EXPECT_NEAR(end.x, from.transform().worldPosition().x, 1e-3);
            EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
        }
        // Hidden mid-way and shown again: starts over from the start object.
        dialogObject.SetActive(false);
        // Hiding puts the dialog back at its resting place at once. If it stayed where the flight
        // was cut off, the next opening could take that point for its goal.
        EXPECT_NEAR(dialogObject.transform().worldPosition().x, rest.x, 1e-3);
        dialogObject.SetActive(true);
        EXPECT_NEAR(dialogObject.transform().worldPosition().x, from.transform().worldPosition().x,
                    1e-3);
    }
}

TEST_F(UiFrameTest, NoSlotTipChoosesBetweenTheAdSlotAndTheNotice) {
    struct Case {
        const char* name;
        std::int32_t tipType;
        std::int32_t slots;
        std::optional<std::int32_t> adSlot;
        // The slot index the event has to carry.
        std::optional<std::int32_t> expectedEvent;  // none: the notice
    };
    // The first case meets all the conditions for the ad slot: tip type 3, fewer than 25 active
    // slots and a slot to offer. Each of the others breaks one of them. 24 against 25 marks the
    // edge of the full board.
    const Case cases[] = {
        {"AdSlotOffered", 3, 24, 7, 7},
        {"FullBoard", 3, 25, 7, std::nullopt},
        {"OtherTipType", 2, 20, 7, std::nullopt},
        {"NoAdSlot", 3, 20, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExperimentsDouble experiments;
        experiments.noSlotTipType = c.tipType;
        struct Slots final : BoardSlots {
            const Case& c;
            explicit Slots(const Case& cs) : c(cs) {}
            std::int32_t GetActiveSlotCount() override { return c.slots; }
            std::optional<std::int32_t> GetAdSlotIndex() override { return c.adSlot; }
        } slots(c);
        test::NoticesDouble shown;
        // The handles are declared after the doubles they refer to, so at the end of each pass
        // they are released first and the next case installs its own.
        const auto experimentsInstalled = Install<Experiments>(experiments);
        const auto slotsInstalled = Install<BoardSlots>(slots);
        const auto noticesInstalled = Install<Notices>(shown);
        const std::vector<std::string>& notices = shown.opened;
        struct Listener {
            std::vector<std::int32_t> got;
            void On(void*, const GridUpgradeArgs* args) { got.push_back(args->index); }
        } listener;
        // Declared after the listener for the same reason: the connection has to end before the
        // object it calls.
        EventConnection connection = EventManager::Instance().Connect(
            EventDefine::GridUpgradeClick, EventHandler::Bind<&Listener::On>(listener));

        // Called on the class; the scene holds no router here.
        RouterManager::NoSlotTip();
        if (c.expectedEvent) {
            EXPECT_EQ(listener.got, std::vector<std::int32_t>{*c.expectedEvent});
            EXPECT_TRUE(notices.empty());
        } else {
            EXPECT_TRUE(listener.got.empty());
            // The double joins title, content and tone with bars, so one string covers all three.
            EXPECT_EQ(notices, std::vector<std::string>{
                                   "I'm sorry, master.|There aren't enough kenny.|negative"});
        }
    }
}

TEST_F(UiFrameTest, SecondRouterDestroysItself) {
    auto& first = scene().CreateObject("Router").AddComponent<RouterManager>();
    auto& second = scene().CreateObject("Router2").AddComponent<RouterManager>();
    EXPECT_EQ(RouterManager::instance, &first);
    // The second router is marked as destroyed as soon as it is added, before any frame runs.
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_TRUE(first.gameObject().persistent());
    Frames(1);
    // The duplicate's removal must not clear the shared instance, which still belongs to the
    // first.
    EXPECT_EQ(RouterManager::instance, &first);
}

TEST_F(UiFrameTest, RouterOpensRegisteredScreensOrShowsTheReferencedOne) {
    auto& router = scene().CreateObject("Router").AddComponent<RouterManager>();
    engine::GameObject& task = scene().CreateObject("TaskUI");
    engine::GameObject& classic = scene().CreateObject("AutoMerge");
    engine::GameObject& fresh = scene().CreateObject("AutoMergeNew");
    engine::GameObject& commonPanel = scene().CreateObject("DrawCountPanel");
    // All start hidden, so any that is active later was shown by the router.
    for (engine::GameObject* o : {&task, &classic, &fresh, &commonPanel}) {
        o->SetActive(false);
    }
    auto& common = scene().CreateObject("DrawCount").AddComponent<BaseCommonDialog>();
    common.panel.Reset(&commonPanel);
    router.taskUI.Reset(&task);
    router.autoMerge.Reset(&classic);
    router.autoMergeNew.Reset(&fresh);
    router.getDrawCountDialog.Reset(&common);
    std::vector<std::string> log;
    // Notes the addresses that would be opened; the other web page calls keep the null behaviour.
    struct System final : WebPages::Null {
        std::vector<std::string>& log;
        explicit System(std::vector<std::string>& l) : log(l) {}
        void OpenURL(std::string_view url) override { log.push_back("url " + std::string(url)); }
    } system(log);
    const auto systemInstalled = Install<WebPages>(system);
    test::ExperimentsDouble experiments;
    const auto experimentsInstalled = Install<Experiments>(experiments);

    // With no screen registered under the task id, the router falls back to the object it refers
    // to.
    router.OpenTask();
    EXPECT_TRUE(task.activeSelf());
    task.SetActive(false);
    {
        // While this registration lives it takes precedence and the object stays hidden. It ends
        // with the block.
        const ScreenRegistration page =
            RouterManager::RegisterScreen(std::string(RouterManager::ScreenIds::Task),
                                          [&](const ScreenArgs&) { log.push_back("task page"); });
        router.OpenTask();
        EXPECT_FALSE(task.activeSelf());
    }
    router.OpenTask();
    EXPECT_TRUE(task.activeSelf()) << "the page's registration ended: the object shows again";

    router.OpenAutoMerge();
    EXPECT_TRUE(classic.activeSelf());
    EXPECT_FALSE(fresh.activeSelf());
    // The flag is read at each call, so changing it takes effect without a new router. The classic
    // object is still active from the call before, which is why only the new one is checked.
    experiments.newAutoMergeUI = true;
    router.OpenAutoMerge();
    EXPECT_TRUE(fresh.activeSelf());

    router.ShowGetDrawCountDialog();
    // For a common dialog it is the panel that is switched, not the object carrying the component.
    EXPECT_TRUE(commonPanel.activeSelf());
    common.OnClose();
    EXPECT_FALSE(commonPanel.activeSelf());

    router.JumpToMail("help@wumble.example", "Hi", "Text");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "task page", "url mailto:help@wumble.example?subject=Hi&body=Text"}));
}

// A screen registers itself under its id and opens with the arguments it is asked with; a later
// registration of the id covers an earlier one until it ends, in whatever order they end.
TEST_F(UiFrameTest, TheScreenRegistryOpensTheLatestRegistrationOfAnId) {
    std::vector<std::string> opened;
    // Writes down who was opened and with what, so the order and the arguments can be compared at
    // the end: `second` with 500 and 2 gives "second 500 2".
    const auto opener = [&opened](const char* who) {
        return [&opened, who](const ScreenArgs& args) {
            opened.push_back(std::string(who) + " " + std::to_string(args.amount) + " " +
                             std::to_string(args.kind));
        };
    };
    // The registry does not belong to a scene, so this also shows that no earlier test left a
    // registration behind.
    EXPECT_FALSE(RouterManager::HasScreen("DoubleRewardUI"));
    auto first = RouterManager::RegisterScreen("DoubleRewardUI", opener("first"));
    auto second = RouterManager::RegisterScreen("DoubleRewardUI", opener("second"));
    auto router = &scene().CreateObject("Router").AddComponent<RouterManager>();
    router->ShowDoubleRewardUI(500, 2);
    // Ends the covered registration first; the later one has to stay in force.
    first.End();
    router->ShowDoubleRewardUI(7, 1);
    second.End();
    EXPECT_FALSE(RouterManager::Open("DoubleRewardUI")) << "no registration is left";
    EXPECT_EQ(opened, (std::vector<std::string>{"second 500 2", "second 7 1"}));

    auto third = RouterManager::RegisterScreen("DoubleRewardUI", opener("third"));
    auto fourth = RouterManager::RegisterScreen("DoubleRewardUI", opener("fourth"));
    // The other order: once the covering registration ends, the earlier one answers again.
    fourth.End();
    ScreenArgs args;
    args.kind = 4;
    EXPECT_TRUE(RouterManager::Open("DoubleRewardUI", args));
    // The amount was not set and arrives as its default, 0.
    EXPECT_EQ(opened.back(), "third 0 4");
}

}  // namespace
}  // namespace wumble

namespace wumble {
namespace {

// A queued dialog that opens by showing itself.
class ShownDialog final : public BaseUI {
  protected:
    // The base leaves the showing to the dialog; without this the object would not be activated
    // here.
    void OnOpenUI(const Arguments&) override { gameObject().SetActive(true); }
};

TEST_F(UiFrameTest, UiFrameIsMadeOnceAndSurvivesAReload) {
    RouterManager& router = BuildUIFrame(scene());
    engine::GameObject* canvas = scene().Find("DialogCanvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->GetComponent<DialogManager>(), nullptr);
    scene().Reload();
    // After a reload the frame is asked for again, as a start of the scene would do, and has to
    // find the router and canvas that were kept.
    EXPECT_EQ(&BuildUIFrame(scene()), &router);
    EXPECT_EQ(scene().Find("DialogCanvas"), canvas);
    // Counts the routers among the scene's top objects, so a second one left beside the first
    // would be noticed even though the function returned the right one.
    std::size_t routers = 0;
    for (const auto& root : scene().roots()) {
        routers += root->GetComponent<RouterManager>() != nullptr ? 1 : 0;
    }
    EXPECT_EQ(routers, 1u);
    Frames(1);
    EXPECT_EQ(DialogManager::Instance, canvas->GetComponent<DialogManager>());
}

TEST_F(UiFrameTest, DialogStateNamesTheOpenDialog) {
    nlohmann::ordered_json state;
    // The key is written even when no dialog is open, as null, so a reader can rely on its being
    // there.
    AddDialogState(state);
    EXPECT_TRUE(state.at("dialog").is_null());
    auto& dialog = scene().CreateObject("Dialog").AddComponent<ShownDialog>();
    dialog.OpenUI({});
    // The same object is filled again each time, so the new value has to replace the old one.
    AddDialogState(state);
    // The name is the class's, not that of the scene object, which is "Dialog".
    EXPECT_EQ(state.at("dialog"), "ShownDialog");
    dialog.CloseUI();
    AddDialogState(state);
    EXPECT_TRUE(state.at("dialog").is_null());
}

}  // namespace
}  // namespace wumble
