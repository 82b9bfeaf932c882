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
#include "tests/game/board/city_test_support.hpp"
#include "tests/support/manual_time.hpp"

namespace wumble::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kFrame = 1.0f / 60.0f;

class GameLifeCycleTest : public CityFixture {
  protected:
    void SetUp() override {
        CityFixture::SetUp();
        frames_.emplace(&wallClock());
        CitySeams& seams = CitySeams::Instance();
        seams.AppUtility.InitDeviceInfo = [this] { calls.push_back("InitDeviceInfo"); };
        seams.TutorialNewManager.TutorialInit = [this] { calls.push_back("TutorialInit"); };
        seams.ShopManager.Init = [this] { calls.push_back("ShopManager.Init"); };
        seams.UsageAnalytics.RecordEvent = [this](std::string_view name) {
            calls.push_back("RecordEvent " + std::string(name));
        };
        seams.UsageAnalytics.AdjustRecord = [this](std::string_view token) {
            calls.push_back("AdjustRecord " + std::string(token));
        };
        manager = std::make_unique<TestCityManager>();
    }
    void TearDown() override {
        scene.reset();
        manager.reset();
        frames_.reset();
        CityFixture::TearDown();
    }

    // Creates the hook on a root object of its own (which runs Awake), with three hidden bars.
    GameLifeCycle& CreateHook() {
        engine::GameObject& root = scene->CreateObject("Canvas");
        for (const char* name : {"Trash", "TopBar", "BottomBar"}) {
            root.CreateChild(name).SetActive(false);
        }
        GameLifeCycle& hook = scene->CreateObject("GameLifeCycle").AddComponent<GameLifeCycle>();
        hook.UseCityManager(*manager);
        hook.trashBtn = root.Find("Trash");
        hook.topBarNew = root.Find("TopBar");
        hook.bottomBar = root.Find("BottomBar");
        return hook;
    }

    void Frame(float dt = kFrame) {
        frames_->Step(dt);
        scene->RunStarts();
        scene->RunUpdates();
        scene->RunRoutines();
        scene->RunEndOfFrameRoutines();
        scene->FlushDestroyed();
    }
    // Runs frames until `seconds` of game time have passed since the call.
    void Run(double seconds) {
        const double end = engine::Time::Instance().time() + seconds - 1e-6;
        while (engine::Time::Instance().time() < end) {
            Frame();
        }
    }

    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    std::unique_ptr<TestCityManager> manager;
    std::vector<std::string> calls;

  private:
    std::optional<test::FrameClock> frames_;
};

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
        store().DeleteKey("FirstActiveTime");
        if (c.stored != nullptr) {
            store().SetString("FirstActiveTime", c.stored);
        }
        scene = std::make_unique<engine::Scene>();
        CreateHook();
        EXPECT_EQ(store().GetString("FirstActiveTime"), c.expected);
    }
}

TEST_F(GameLifeCycleTest, StartRecordsTheLaunchShowsTheBarsAndSurvivesSceneLoads) {
    CitySeams::Instance().UsageConst.launch = [] { return std::string_view("ab12cd"); };
    GameLifeCycle& hook = CreateHook();
    calls.clear();
    Frame();
    EXPECT_THAT(calls, ElementsAre("RecordEvent Launch", "AdjustRecord ab12cd"));
    EXPECT_TRUE(hook.trashBtn->activeSelf());
    EXPECT_TRUE(hook.topBarNew->activeSelf());
    EXPECT_TRUE(hook.bottomBar->activeSelf());
    EXPECT_EQ(store().GetString("LAST_OPEN_APP_DATE"), "2026-03-01");
    scene->Reload();
    EXPECT_NE(scene->Find("GameLifeCycle"), nullptr);
    EXPECT_EQ(scene->Find("Canvas"), nullptr) << "only the hook's own object survives";
}

TEST_F(GameLifeCycleTest, AHookInsideAnotherObjectStaysWithTheScene) {
    engine::GameObject& holder = scene->CreateObject("Canvas").CreateChild("Hook");
    holder.AddComponent<GameLifeCycle>().UseCityManager(*manager);
    engine::log::Capture capture;
    Frame();
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "Canvas/Hook is not a root object"));
    scene->Reload();
    EXPECT_EQ(scene->Find("Canvas"), nullptr);
}

TEST_F(GameLifeCycleTest, NoLaunchTokenSendsNoAttributionEvent) {
    CreateHook();
    calls.clear();
    Frame();
    EXPECT_THAT(calls, ElementsAre("RecordEvent Launch"));
}

TEST_F(GameLifeCycleTest, TheCityIsSavedEveryFiveSecondsWhenItChanged) {
    CreateHook();
    Frame();
    manager->SetLevel(4);
    Run(4.9);
    EXPECT_EQ(StoredCity(), "") << "not before five seconds";
    Run(0.2);
    EXPECT_NE(StoredCity().find(R"("level":4)"), std::string::npos);

    // Unchanged: the next ticks write nothing, even over a changed store.
    store().DeleteKey("ShanghaiCURRENT_CITY_DATA");
    Run(10.0);
    EXPECT_EQ(StoredCity(), "");
}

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
    scene->SendApplicationPause(false);
    EXPECT_EQ(StoredCity(), "") << "resuming does not save";
    scene->SendApplicationPause(true);
    EXPECT_NE(StoredCity().find(R"("level":6)"), std::string::npos);
}

TEST_F(GameLifeCycleTest, RegainedFocusOnANewDayWritesTheDate) {
    CreateHook();
    Frame();
    scene->SendApplicationFocus(false);
    clock().Advance(24LL * 3600 * 1000);
    scene->SendApplicationFocus(false);
    EXPECT_EQ(store().GetString("LAST_OPEN_APP_DATE"), "2026-03-01")
        << "losing focus writes nothing";
    scene->SendApplicationFocus(true);
    EXPECT_EQ(store().GetString("LAST_OPEN_APP_DATE"), "2026-03-02");
}

TEST_F(GameLifeCycleTest, TheMinuteCounterGrowsByOnePerMinute) {
    CreateHook();
    Frame();
    Run(60.0);
    EXPECT_NEAR(manager->currentCity().timeOfLevelUp, 1.0f, 1e-4f);
    EXPECT_NEAR(manager->currentCity().timeOfDiscoverUp, 1.0f, 1e-4f);
    Run(5.0);
    EXPECT_NEAR(manager->currentCity().timeOfLevelUp, 1.0f, 1e-4f) << "counted in 6-second steps";
    Run(1.0);
    EXPECT_NEAR(manager->currentCity().timeOfLevelUp, 1.1f, 1e-4f);
}

TEST_F(GameLifeCycleTest, GameInitLoadsTheTablesAndTheDailyTasks) {
    std::vector<bool> multiTouch;
    CitySeams& seams = CitySeams::Instance();
    seams.Input.multiTouchEnabled = [&](bool on) { multiTouch.push_back(on); };
    seams.TaskManager.Init = [this] { calls.push_back("TaskManager.Init"); };
    scene->CreateObject("GameInit").AddComponent<GameInit>();
    EXPECT_THAT(calls, IsEmpty()) << "runs when started";
    Frame();
    EXPECT_THAT(multiTouch, ElementsAre(false));
    EXPECT_THAT(calls, ElementsAre("TaskManager.Init"));
    EXPECT_NE(WumbleStaticDataManager::Instance().getDict<BuildingSData>(), nullptr);
}

}  // namespace
}  // namespace wumble::testing
