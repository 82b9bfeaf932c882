// The start-up hooks of the main scene, driven frame by frame.
#include "game/board/game_life_cycle.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/scene.hpp"
#include "game/board/game_init.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/services/device_info.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "game/services/tasks.hpp"
#include "game/services/tutorial.hpp"
#include "tests/game/board/city_test_support.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/scene_phases.hpp"

namespace wumble::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kFrame = 1.0f / 60.0f;

// The start-up calls of the hooks into the other features, noted in call order.
struct Noted {
    // A reference, so the doubles of one test append to the same vector and calls into different
    // features can be compared in one order. The vector must outlive every holder of it.
    std::vector<std::string>& calls;
    void Note(std::string call) { calls.push_back(std::move(call)); }
};
struct NotedDeviceInfo final : DeviceInfo::Null, Noted {
    explicit NotedDeviceInfo(std::vector<std::string>& c) : Noted{c} {}
    void InitDeviceInfo() override { Note("InitDeviceInfo"); }
};
struct NotedTutorial final : Tutorial::Null, Noted {
    explicit NotedTutorial(std::vector<std::string>& c) : Noted{c} {}
    void TutorialInit() override { Note("TutorialInit"); }
};
struct NotedShop final : Shop::Null, Noted {
    explicit NotedShop(std::vector<std::string>& c) : Noted{c} {}
    void Init() override { Note("ShopManager.Init"); }
};
struct NotedTasks final : Tasks::Null, Noted {
    explicit NotedTasks(std::vector<std::string>& c) : Noted{c} {}
    void Init() override { Note("TaskManager.Init"); }
};

// Each test drives the hooks by hand: CreateHook runs Awake, the first Frame runs the start-up
// work, and Run moves game time on. Nothing advances between those calls, so a test can tell which
// phase did what.
class GameLifeCycleTest : public CityFixture {
  protected:
    // The base fixture goes first because the frame clock is built on its wall clock. The doubles
    // are installed before any test body creates a hook, since Awake already calls into them.
    void SetUp() override {
        CityFixture::SetUp();
        frames_.emplace(&wallClock());
        installed_.emplace(calls);
        manager = std::make_unique<TestCityManager>();
    }
    // Undone in reverse, with the scene first: the hook holds a reference to the manager and calls
    // the installed features, so it has to go while both still exist.
    void TearDown() override {
        scene.reset();
        manager.reset();
        installed_.reset();
        frames_.reset();
        CityFixture::TearDown();
    }

    // The analytics records of the hooks, as calls.
    void NoteRecords() {
        // Only events and attributions become calls; records of another kind are skipped.
        for (const auto& record : records_.records) {
            if (record.kind == AnalyticsRecordArgs::Kind::Event) {
                calls.push_back("RecordEvent " + record.name);
            } else if (record.kind == AnalyticsRecordArgs::Kind::Attribution) {
                // Two-way choice: a token other than launch is noted as a merge.
                calls.push_back(record.token == AttributionToken::launch ? "Attribution launch"
                                                                         : "Attribution merge");
            }
        }
        // Emptied so that a second call within a test does not note the same records again.
        records_.records.clear();
    }

    // Creates the hook on a root object of its own (which runs Awake), with three hidden bars.
    GameLifeCycle& CreateHook() {
        engine::GameObject& root = scene->CreateObject("Canvas");
        for (const char* name : {"Trash", "TopBar", "BottomBar"}) {
            // Hidden on purpose, so that a bar found active later must have been shown by the
            // hook.
            root.CreateChild(name).SetActive(false);
        }
        // Awake runs inside AddComponent, before the manager and the bars are handed over below.
        // They are in place only from the first frame on, so Awake cannot depend on them.
        GameLifeCycle& hook = scene->CreateObject("GameLifeCycle").AddComponent<GameLifeCycle>();
        hook.UseCityManager(*manager);
        hook.trashBtn = root.Find("Trash");
        hook.topBarNew = root.Find("TopBar");
        hook.bottomBar = root.Find("BottomBar");
        return hook;
    }

    // The clock steps before the scene phases run, so components see the new time in the same
    // frame.
    void Frame(float dt = kFrame) {
        frames_->Step(dt);
        test::RunScenePhases(*scene);
    }
    // Runs frames until `seconds` of game time have passed since the call.
    void Run(double seconds) {
        // The small slack absorbs rounding in the summed frame times. Without it the clock could
        // stand a hair below the end and the loop would run one frame too many.
        const double end = engine::Time::Instance().time() + seconds - 1e-6;
        while (engine::Time::Instance().time() < end) {
            Frame();
        }
    }

    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    std::unique_ptr<TestCityManager> manager;
    // Declared before installed_, so it is destroyed after the doubles that refer to it.
    std::vector<std::string> calls;

  private:
    // The doubles of the features the hooks call, installed for the test.
    struct Installed {
        explicit Installed(std::vector<std::string>& calls)
            : deviceInfo(calls), tutorial(calls), shop(calls), tasks(calls) {}
        NotedDeviceInfo deviceInfo;
        NotedTutorial tutorial;
        NotedShop shop;
        NotedTasks tasks;
        // The handles follow the doubles in declaration order and are therefore destroyed before
        // them, so no handle outlives the double it was given.
        ServiceHandle<DeviceInfo> deviceInfoInstalled = Install<DeviceInfo>(deviceInfo);
        ServiceHandle<Tutorial> tutorialInstalled = Install<Tutorial>(tutorial);
        ServiceHandle<Shop> shopInstalled = Install<Shop>(shop);
        ServiceHandle<Tasks> tasksInstalled = Install<Tasks>(tasks);
    };

    // Optional, because construction has to wait for the base SetUp and TearDown has to end it at
    // a chosen point.
    std::optional<test::FrameClock> frames_;
    std::optional<Installed> installed_;
    test::RecordLog records_;
};

// No frame is run here, so everything seen comes from Awake alone.
TEST_F(GameLifeCycleTest, CreationPreparesTheStartInOrder) {
    CreateHook();
    EXPECT_THAT(calls, ElementsAre("InitDeviceInfo", "TutorialInit", "ShopManager.Init"));
    EXPECT_EQ(store().GetString("FirstActiveTime"), std::to_string(kStartMs));
    EXPECT_EQ(store().GetString("Key_VideoUsage"), "{}") << "the video-usage record is loaded";
}

TEST_F(GameLifeCycleTest, FirstActiveTimeIsWrittenOnlyWhenMissingOrEmpty) {
    struct Case {
        const char* stored;  // nullptr: absent
        std::string expected;
    };
    const Case cases[] = {{nullptr, std::to_string(kStartMs)},
                          {"", std::to_string(kStartMs)},
                          {"1600000000000", "1600000000000"}};
    for (const Case& c : cases) {
        // The store outlives the scene, so the value written in the previous round has to be
        // removed first.
        store().DeleteKey("FirstActiveTime");
        if (c.stored != nullptr) {
            store().SetString("FirstActiveTime", c.stored);
        }
        // A fresh scene for each round, so that only one hook is present and its Awake meets the
        // stored value of this case.
        scene = std::make_unique<engine::Scene>();
        CreateHook();
        EXPECT_EQ(store().GetString("FirstActiveTime"), c.expected);
    }
}

TEST_F(GameLifeCycleTest, StartRecordsTheLaunchShowsTheBarsAndSurvivesSceneLoads) {
    GameLifeCycle& hook = CreateHook();
    // Drops the notes made by Awake. The analytics records are kept apart and are not cleared, so
    // a record made during Awake would also show up in the list below.
    calls.clear();
    Frame();
    NoteRecords();
    EXPECT_THAT(calls, ElementsAre("RecordEvent Launch", "Attribution launch"));
    EXPECT_TRUE(hook.trashBtn->activeSelf());
    EXPECT_TRUE(hook.topBarNew->activeSelf());
    EXPECT_TRUE(hook.bottomBar->activeSelf());
    EXPECT_EQ(store().GetString("LAST_OPEN_APP_DATE"), "2026-03-01");
    // Reloading drops the objects that belong to the scene. The hook stays because it sits on a
    // root object and was marked to survive during its first frame.
    scene->Reload();
    EXPECT_NE(scene->Find("GameLifeCycle"), nullptr);
    EXPECT_EQ(scene->Find("Canvas"), nullptr) << "only the hook's own object survives";
}

TEST_F(GameLifeCycleTest, AHookInsideAnotherObjectStaysWithTheScene) {
    engine::GameObject& holder = scene->CreateObject("Canvas").CreateChild("Hook");
    holder.AddComponent<GameLifeCycle>().UseCityManager(*manager);
    // Capturing begins after AddComponent, so the warning has to come from the first frame and not
    // from Awake. The three bars are left unassigned in this test.
    engine::log::Capture capture;
    Frame();
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "Canvas/Hook is not a root object"));
    scene->Reload();
    EXPECT_EQ(scene->Find("Canvas"), nullptr);
}

TEST_F(GameLifeCycleTest, TheCityIsSavedEveryFiveSecondsWhenItChanged) {
    CreateHook();
    Frame();
    // The change is made after the first frame, when the save timer is already running. The two
    // runs below add up to 5.1 seconds, just past one period.
    manager->SetLevel(4);
    Run(4.9);
    EXPECT_EQ(StoredCity(), "") << "not before five seconds";
    Run(0.2);
    EXPECT_NE(StoredCity().find(R"("level":4)"), std::string::npos);

    // Unchanged: the next ticks write nothing, even over a changed store.
    store().DeleteKey("ShanghaiCURRENT_CITY_DATA");
    // Ten seconds cover two more periods. The key stays absent, which shows that a save clears the
    // mark of a pending change.
    Run(10.0);
    EXPECT_EQ(StoredCity(), "");
}

// Unlike the timer and pausing, quitting writes without asking whether anything changed, so the
// check only looks for the buildings field in the stored text.
TEST_F(GameLifeCycleTest, QuitSavesEvenWithoutAChange) {
    CreateHook();
    Frame();
    scene->SendApplicationQuit();
    EXPECT_NE(StoredCity().find(R"("buildings")"), std::string::npos);
}

TEST_F(GameLifeCycleTest, PausingSavesAPendingChangeOnly) {
    CreateHook();
    Frame();
    scene->SendApplicationPause(true);
    EXPECT_EQ(StoredCity(), "") << "nothing changed";
    manager->SetLevel(6);
    // The change made while paused stays pending across the resume, and the next pause writes it.
    scene->SendApplicationPause(false);
    EXPECT_EQ(StoredCity(), "") << "resuming does not save";
    scene->SendApplicationPause(true);
    EXPECT_NE(StoredCity().find(R"("level":6)"), std::string::npos);
}

TEST_F(GameLifeCycleTest, RegainedFocusOnANewDayWritesTheDate) {
    CreateHook();
    Frame();
    scene->SendApplicationFocus(false);
    // One day in milliseconds. No frame runs after this, so only the focus messages can cause a
    // write.
    clock().Advance(24LL * 3600 * 1000);
    // Sent again after the date has moved: the loss of focus above came on the old day and could
    // not have shown a difference.
    scene->SendApplicationFocus(false);
    EXPECT_EQ(store().GetString("LAST_OPEN_APP_DATE"), "2026-03-01")
        << "losing focus writes nothing";
    scene->SendApplicationFocus(true);
    EXPECT_EQ(store().GetString("LAST_OPEN_APP_DATE"), "2026-03-02");
}

TEST_F(GameLifeCycleTest, TheMinuteCounterGrowsByOnePerMinute) {
    CreateHook();
    Frame();
    // Sixty seconds make ten 6-second steps of 0.1 minute each, which gives 1.0. At 65 seconds the
    // eleventh step is still incomplete; at 66 it is counted and the value becomes 1.1. The
    // tolerance covers the rounding of summed floats.
    Run(60.0);
    EXPECT_NEAR(manager->currentCity().timeOfLevelUp, 1.0f, 1e-4f);
    EXPECT_NEAR(manager->currentCity().timeOfDiscoverUp, 1.0f, 1e-4f);
    Run(5.0);
    EXPECT_NEAR(manager->currentCity().timeOfLevelUp, 1.0f, 1e-4f) << "counted in 6-second steps";
    Run(1.0);
    EXPECT_NEAR(manager->currentCity().timeOfLevelUp, 1.1f, 1e-4f);
}

// No life cycle hook is created, so the noted calls are those of GameInit alone. The list is empty
// after AddComponent, which places the work in Start and not in Awake.
TEST_F(GameLifeCycleTest, GameInitLoadsTheTablesAndTheDailyTasks) {
    scene->CreateObject("GameInit").AddComponent<GameInit>();
    EXPECT_THAT(calls, IsEmpty()) << "runs when started";
    Frame();
    EXPECT_THAT(calls, ElementsAre("TaskManager.Init"));
    EXPECT_NE(WumbleStaticDataManager::Instance().getDict<BuildingSData>(), nullptr);
}

}  // namespace
}  // namespace wumble::testing
