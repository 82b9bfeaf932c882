/*
 * Drives whole Runtime objects through frames and checks the order of work inside a frame, the
 * release of tweens, layout, work posted from threads, stored preferences, clocks and lifecycle
 * calls. Most tests use a virtual clock, where StepVirtualFrame moves time by a sixtieth of a
 * second without waiting, so exact times can be expected. Probe components append words to a
 * Journal held by the test, which then compares the whole list, so a missing, repeated or
 * misplaced call fails. Clock, Time, MainQueue, the preference store and the environment are
 * shared by the process; tests that replace the store or set a variable put it back or clear it
 * afterwards.
 */
#include "engine/runtime/runtime.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "tests/support/store_file.hpp"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Writes one entry per frame phase it takes part in.
class PhaseProbe final : public Component, public IPointerDownHandler {
  public:
    // Keeps references only, so the journal and both game objects must exist before the probe is
    // added.
    PhaseProbe(Journal& journal, TweenManager& tweens, GameObject& victim, GameObject& lateHost)
        : journal_(journal), tweens_(tweens), victim_(victim), lateHost_(lateHost) {}

    void Start() override {
        // Start runs in frame 1 and the loop first waits for the next frame, so its entries appear
        // from frame 2 on.
        StartRoutine(Loop(journal_));
        // Lasts 100 seconds so that it is still running in the frames under test. The setter does
        // nothing because only the update callback matters, and the target ties the tween to this
        // component, which the callback captures.
        tweens_.FromTo<float>([](float) {}, 0.0f, 1.0f, 100.0f)
            .OnUpdate([this] { journal_.push_back("tween"); })
            .SetTarget(this);
    }

    void Update() override {
        journal_.push_back("update");
        // The frame number scripts the test. A component added during the Update of frame 1 has
        // its Start called in frame 2, ahead of that frame's updates.
        if (Time::Instance().frameCount() == 1) {
            lateHost_.AddComponent<LateStarter>(journal_);
        }
        // Both requests are made in Update but carried out later in the same frame, so their
        // journal entries show when the queue and the deferred destruction have their turn.
        if (Time::Instance().frameCount() == 2) {
            MainQueue::Instance().Post([j = &journal_] { j->push_back("main-queue"); });
            Destroy(victim_);
        }
    }

    void OnPointerDown(PointerEventData&) override { journal_.push_back("pointer"); }

    // Used in Update above its definition, which works because member function bodies are compiled
    // as if the class were complete.
    class LateStarter final : public Component {
      public:
        explicit LateStarter(Journal& journal) : journal_(journal) {}
        void Start() override { journal_.push_back("start"); }

      private:
        Journal& journal_;
    };

  private:
    // Static and given the journal, so the coroutine frame refers to the journal and not to the
    // component.
    static Routine Loop(Journal& journal) {
        // Waits once before the loop; from then on each frame adds one entry in the routines phase
        // and one at its end.
        co_await NextFrame();
        for (;;) {
            journal.push_back("routine");
            co_await WaitForEndOfFrame();
            journal.push_back("end-of-frame");
            co_await NextFrame();
        }
    }

    Journal& journal_;
    TweenManager& tweens_;
    GameObject& victim_;
    GameObject& lateHost_;
};

// Records the moment of destruction; the tween test also uses it as an ordinary component to
// attach to an object.
class DestroyProbe final : public Component {
  public:
    explicit DestroyProbe(Journal& journal) : journal_(journal) {}
    void OnDestroy() override { journal_.push_back("destroy"); }

  private:
    Journal& journal_;
};

// Draws nothing; it gives the screen object a surface for the scripted press to land on.
class FullScreenQuad final : public Graphic {
  public:
    void Draw(DrawList&, const GraphicDrawContext&) const override {}
};

// Gives a clock that moves when a frame is stepped or MoveWallClock is called, and not by itself.
// The start is in milliseconds since the Unix epoch.
RuntimeOptions Virtual(std::int64_t startMs = 631152000000) {  // 1990-01-01 UTC
    RuntimeOptions options;
    options.virtualClock = true;
    options.virtualStartUtcMs = startMs;
    return options;
}

TEST(RuntimeFrame, PhasesRunInFrameLoopOrder) {
    Runtime runtime(Virtual());
    Journal journal;
    Scene& scene = runtime.scene();
    GameObject& screen = scene.CreateObject("Screen");
    // With the pivot at its corner and a size of 720 by 1280, the screen covers the point (100,
    // 100) pressed in the second frame.
    screen.transform().pivot({0, 0});
    screen.transform().size({720, 1280});
    screen.AddComponent<FullScreenQuad>();
    GameObject& victim = scene.CreateObject("Victim");
    victim.AddComponent<DestroyProbe>(journal);
    GameObject& lateHost = scene.CreateObject("Late");
    screen.AddComponent<PhaseProbe>(journal, runtime.tweens(), victim, lateHost);

    // In the first frame the routine is still in its opening wait and the late component has not
    // been started, so only two phases leave an entry.
    runtime.StepVirtualFrame();
    EXPECT_EQ(journal, (Journal{"update", "tween"}));

    journal.clear();
    // Handed over between frames and delivered at the beginning of the next one, before any Start
    // or Update.
    runtime.ScriptPointerDown({100, 100});
    runtime.StepVirtualFrame();
    // The posted work and the destruction were both requested during the update entry, yet come
    // after the tween, in that order. The end-of-frame routine runs last, when the victim is
    // already gone.
    EXPECT_EQ(journal, (Journal{"pointer", "start", "update", "routine", "tween", "main-queue",
                                "destroy", "end-of-frame"}));
    EXPECT_EQ(scene.Find("Victim"), nullptr);
}

// A tween of a float member that records whether it still runs.
struct Animated {
    float value = 0.0f;
    int writes = 0;
};

TEST(RuntimeTweens, ReleasedObjectsLoseTheirTweens) {
    // The kinds of address a tween may be tied to. Each of them is released when the one object is
    // destroyed, the last through its child.
    enum class Target { Object, Transform, Component, ChildComponent };
    const Target cases[] = {Target::Object, Target::Transform, Target::Component,
                            Target::ChildComponent};
    for (const Target which : cases) {
        SCOPED_TRACE(static_cast<int>(which));
        Runtime runtime(Virtual());
        GameObject& doomed = runtime.scene().CreateObject("Doomed");
        // DestroyProbe needs a journal to refer to; its contents are not checked here.
        Journal unused;
        GameObject& child = doomed.CreateChild("Child");
        doomed.AddComponent<DestroyProbe>(unused);
        GameObject& keeper = runtime.scene().CreateObject("Keeper");

        const void* target = nullptr;
        switch (which) {
            case Target::Object:
                target = &doomed;
                break;
            case Target::Transform:
                target = &doomed.transform();
                break;
            case Target::Component:
                target = doomed.components().front().get();
                break;
            case Target::ChildComponent:
                // Destroying the parent has to release the tweens of components further down the
                // hierarchy too.
                target = &child.AddComponent<DestroyProbe>(unused);
                break;
        }
        Animated doomedValue;
        Animated keptValue;
        // Makes a setter that holds a copy of the pointer and counts its calls, so a tween that
        // goes on running shows up even if the value happens to stay the same.
        auto writer = [](Animated* a) {
            return [a](float v) {
                a->value = v;
                ++a->writes;
            };
        };
        // Ten seconds is far more than the four frames stepped here, so the tween cannot end
        // simply by finishing.
        TweenHandle doomedTween =
            runtime.tweens().FromTo<float>(writer(&doomedValue), 0.0f, 1.0f, 10.0f);
        doomedTween.SetTarget(target);
        TweenHandle keptTween =
            runtime.tweens().FromTo<float>(writer(&keptValue), 0.0f, 1.0f, 10.0f);
        keptTween.SetTarget(&keeper);

        runtime.StepVirtualFrame();
        // Proves that the tween was running before the release; otherwise the later check for no
        // more writes would pass for the wrong reason.
        ASSERT_EQ(doomedValue.writes, 1);
        Destroy(doomed);
        runtime.StepVirtualFrame();  // the tween steps once more before the deferred destroy
        // Taken after the frame that carried out the destruction, so the two frames that follow
        // must leave it unchanged.
        const int writesAtRelease = doomedValue.writes;
        runtime.StepVirtualFrame();
        runtime.StepVirtualFrame();

        EXPECT_FALSE(doomedTween.IsActive());
        EXPECT_EQ(doomedValue.writes, writesAtRelease);
        EXPECT_TRUE(keptTween.IsActive());
        // One write for each of the four frames: releasing one object leaves tweens with another
        // target alone.
        EXPECT_EQ(keptValue.writes, 4);
    }
}

TEST(RuntimeFrame, WorkPostedByAnotherThreadRunsInTheNextFrameOnTheMainThread) {
    Runtime runtime(Virtual());
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::thread worker([&ranOn] {
        MainQueue::Instance().Post([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
    });
    // Joining first guarantees that the work has been posted and is visible to this thread. The
    // list is still empty because Post queues the work without running it.
    worker.join();
    EXPECT_TRUE(ranOn.empty());
    runtime.StepVirtualFrame();
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{mainThread}));
    // A further frame shows that the work was taken off the queue and does not run again.
    runtime.StepVirtualFrame();
    EXPECT_EQ(ranOn.size(), 1u);
}

TEST(RuntimeFrame, LayoutGroupsPlaceTheirChildrenEveryFrame) {
    Runtime runtime(Virtual());
    GameObject& column = runtime.scene().CreateObject("Column");
    column.transform().anchors({0, 0}, {0, 0});
    column.transform().pivot({0, 0});
    column.transform().size({200, 400});
    auto& layout = column.AddComponent<VerticalLayoutGroup>();
    layout.spacing(10);
    GameObject& first = column.CreateChild("First");
    first.transform().size({200, 50});
    GameObject& second = column.CreateChild("Second");
    second.transform().size({200, 50});
    runtime.StepVirtualFrame();
    // One child height plus the spacing, 50 + 10. Comparing two children keeps the result
    // independent of where the column itself is placed.
    EXPECT_FLOAT_EQ(second.transform().WorldRect().y - first.transform().WorldRect().y, 60.0f);

    GameObject& third = column.CreateChild("Third");
    third.transform().size({200, 50});
    runtime.StepVirtualFrame();
    // Two children and two gaps lie above the third: 2 * (50 + 10) = 120.
    EXPECT_FLOAT_EQ(third.transform().WorldRect().y - first.transform().WorldRect().y, 120.0f)
        << "a child added later is placed in the next frame";
}

TEST(RuntimeFrame, ComponentsReachTheRuntimeThatDrivesTheirScene) {
    Runtime first;
    Runtime second;  // the latest: Runtime::Current()
    Scene loose;     // driven by no runtime
    Component& inFirst = first.scene().CreateObject("A").AddComponent<Component>();
    Component& inSecond = second.scene().CreateObject("B").AddComponent<Component>();
    Component& inLoose = loose.CreateObject("C").AddComponent<Component>();
    // Current follows the runtime built last, while a component finds its own through its scene.
    // Component A therefore still answers with the first runtime, and C with none.
    EXPECT_EQ(Runtime::Current(), &second);
    EXPECT_EQ(inFirst.runtime(), &first);
    EXPECT_EQ(inSecond.runtime(), &second);
    EXPECT_EQ(inLoose.runtime(), nullptr);
    EXPECT_EQ(first.scene().runtime(), &first);
}

// What a frame stores reaches storage in one commit, before the frame is drawn and by its end:
// a separate reader of the file (the next start) sees nothing of it while the frame runs.
TEST(RuntimeFrame, AFramesStoreChangesAreCommittedBeforeItIsShownAndByItsEnd) {
    // The process id in the name keeps test processes that run at the same time apart. Leftovers
    // of an earlier run with the same id are removed before the store is opened.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("wumble-runtime-prefs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto opened = SqlitePrefStore::Open(dir);
    ASSERT_TRUE(opened);
    // Installing a store hands back the one it replaces, which is kept to be put back at the end.
    auto previous = SetPrefStore(std::move(opened));
    // Looks in the file and not in the installed store, so it tells what has been committed and
    // not merely set. It holds its own copy of the path and is itself copied into the writer and
    // the checker.
    const auto inFile = [dir](const char* key) {
        return wumble::test::StoreFileValue(dir, key).has_value();
    };
    Journal seen;
    struct Writer final : Component {
        // A local struct cannot use the variables of the function around it, so the test sets
        // these after creating the component and before the first frame.
        Journal* seen = nullptr;
        std::function<bool(const char*)> inFile;
        void Update() override {
            Prefs().SetInt("a", 1);
            Prefs().SetInt("b", 2);
            seen->push_back(std::string("update sees a in the file: ") +
                            (inFile("a") ? "yes" : "no"));
            // Started in each Update, which means once here because a single frame is stepped.
            StartRoutine(AtEnd(seen));
        }
        static Routine AtEnd(Journal* journal) {
            co_await WaitForEndOfFrame();
            // Stored after the frame has been drawn, so the commit made before drawing cannot
            // contain it. The check after the step shows that it is written all the same.
            Prefs().SetInt("c", 3);
            journal->push_back("end of frame");
        }
    };
    struct Checker final : FrameRenderer {
        Journal* seen = nullptr;
        std::function<bool(const char*)> inFile;
        [[nodiscard]] std::string name() const override { return "checker"; }
        // Called between the updates and the end-of-frame routines, which makes it the place to
        // see what was committed before drawing.
        void DrawFrame(const DrawList&, Vec2, FontSet*) override {
            seen->push_back(std::string("draw sees b in the file: ") +
                            (inFile("b") ? "yes" : "no"));
        }
    };
    {
        RuntimeOptions options;
        options.virtualClock = true;
        options.virtualStartUtcMs = 631152000000;
        // Lives in an inner block so that it is gone before the previous store is put back and the
        // directory is removed.
        Runtime runtime(options);
        auto checker = std::make_unique<Checker>();
        checker->seen = &seen;
        checker->inFile = inFile;
        // Ownership passes to the runtime here, so the checker's fields are set beforehand.
        runtime.SetFrameRenderer(std::move(checker));
        Writer& writer = runtime.scene().CreateObject("Writer").AddComponent<Writer>();
        writer.seen = &seen;
        writer.inFile = inFile;
        runtime.StepVirtualFrame();
        // The key a is set but not yet in the file during Update; by the time of drawing b is
        // there, so the commit lies between the two.
        EXPECT_EQ(seen, (Journal{"update sees a in the file: no", "draw sees b in the file: yes",
                                 "end of frame"}));
        EXPECT_TRUE(inFile("c")) << "what the end of the frame stored is kept when it ends";
    }
    SetPrefStore(std::move(previous));
    std::filesystem::remove_all(dir);
}

TEST(RuntimeClock, AnEarlierRuntimeEndingLeavesTheLaterOnesClock) {
    // On the heap so that it can end while the runtime built after it is still alive.
    auto first = std::make_unique<Runtime>(Virtual(1000));
    Runtime second(Virtual(5000));
    first.reset();
    second.StepVirtualFrame();
    // One frame is 1000 / 60 = 16.67 ms, which the clock shows as 17. Had the first runtime taken
    // the clock away as it ended, the system time would be read here.
    EXPECT_EQ(Clock::Instance().NowUtcMilliseconds(), 5017)
        << "the second runtime's virtual clock is still in force";
}

TEST(RuntimeClock, VirtualClockMovesWithFramesOnly) {
    constexpr std::int64_t kStart = 631152000000;
    {
        // Kept in a block so that the clock can be read again after the runtime is gone. The check
        // there asks for a time more than twenty 365-day years past the start, which a virtual
        // clock left in force would not reach.
        Runtime runtime(Virtual(kStart));
        Clock& clock = Clock::Instance();
        EXPECT_EQ(clock.NowUtcMilliseconds(), kStart);

        for (int i = 0; i < 60; ++i) {
            runtime.StepVirtualFrame();
        }
        // Sixty frames make exactly one second; adding a rounded 17 ms per frame would give 1020.
        EXPECT_EQ(clock.NowUtcMilliseconds(), kStart + 1000);
        EXPECT_DOUBLE_EQ(Time::Instance().realtimeSinceStartup(), 1.0);
        // A sixtieth has no exact binary value, so summed game time is compared with a tolerance.
        EXPECT_NEAR(Time::Instance().time(), 1.0, 1e-6);

        // The wall clock alone, in both directions.
        ASSERT_TRUE(runtime.MoveWallClock(3600 * 1000));
        EXPECT_EQ(clock.NowUtcMilliseconds(), kStart + 1000 + 3600 * 1000);
        ASSERT_TRUE(runtime.MoveWallClock(-7200 * 1000));
        // Moves add up: one hour forward and two back leave the clock one hour behind. Game time
        // stays at 1.0 throughout.
        EXPECT_EQ(clock.NowUtcMilliseconds(), kStart + 1000 - 3600 * 1000);
        EXPECT_NEAR(Time::Instance().time(), 1.0, 1e-6);

        // Half speed: game time slows, real time and the wall clock do not.
        Time::Instance().timeScale(0.5f);
        // 120 frames are two seconds of real time but one of game time at half speed, so the
        // totals become 3.0 and 2.0. The wall clock gains the full two seconds and keeps its shift
        // of an hour.
        for (int i = 0; i < 120; ++i) {
            runtime.StepVirtualFrame();
        }
        EXPECT_EQ(clock.NowUtcMilliseconds(), kStart + 3000 - 3600 * 1000);
        EXPECT_DOUBLE_EQ(Time::Instance().realtimeSinceStartup(), 3.0);
        EXPECT_NEAR(Time::Instance().time(), 2.0, 1e-6);
    }
    // Gone with its runtime: the system clock answers again.
    EXPECT_GT(Clock::Instance().NowUtcMilliseconds(), kStart + 86400000LL * 365 * 20);
}

TEST(RuntimeClock, AnHourOfFramesIsAnHourOfWallClock) {
    constexpr std::int64_t kStart = 631152000000;
    Runtime runtime(Virtual(kStart));
    // 216000 frames expose any rounding that builds up: at 17 ms each they would end 72 seconds
    // late.
    for (int i = 0; i < 60 * 3600; ++i) {
        runtime.StepVirtualFrame();
    }
    EXPECT_EQ(Clock::Instance().NowUtcMilliseconds(), kStart + 3600 * 1000);
    EXPECT_EQ(Time::Instance().frameCount(), 60 * 3600);
}

// Sets TZ for one test and puts the previous zone back.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid once setenv has run.
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was unset before is removed again and not left empty, and the C library is
    // told to read the zone anew.
    ~ZoneScope() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Not copyable, since a second destructor would restore the zone a second time and at the
    // wrong moment.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

  private:
    // Empty when TZ was not set, which differs from TZ being set to an empty string.
    std::optional<std::string> previous_;
};

TEST(RuntimeClock, TheVirtualClocksOffsetIsTheLocalZonesAtEachInstant) {
    // Declared ahead of the runtime, so the zone is in force before the runtime is built and is
    // restored after it has ended.
    const ZoneScope sydney("Australia/Sydney");
    // Days since the epoch become seconds, 43200 more make it noon UTC, and the factor 1000 gives
    // milliseconds. Noon at +11:00 is 23:00 on the same day, as the January rows expect.
    const std::int64_t january = (DaysFromCivil(2027, 1, 15) * 86400 + 43200) * 1000;
    const std::int64_t july = (DaysFromCivil(2027, 7, 15) * 86400 + 43200) * 1000;
    struct Case {
        const char* when;
        // Relative to where the previous row left the clock, so the order of the rows matters: no
        // move, forward to July, then back by the same amount.
        std::int64_t moveMs;
        std::int32_t offset;  // Sydney: +11:00 in its summer, +10:00 in its winter
        const char* local;
    };
    const Case cases[] = {
        {"January, daylight time", 0, 11 * 3600, "2027-01-15 23:00:00"},
        {"July, standard time", july - january, 10 * 3600, "2027-07-15 22:00:00"},
        {"back in January", january - july, 11 * 3600, "2027-01-15 23:00:00"},
    };
    Runtime runtime(Virtual(january));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        ASSERT_TRUE(runtime.MoveWallClock(c.moveMs));
        // The offset must be worked out for the clock's present instant. One fixed when the
        // runtime was built would still be 11 hours in July.
        EXPECT_EQ(Clock::Instance().UtcOffsetSeconds(), c.offset);
        EXPECT_EQ(Clock::Instance().FormatLocal(Clock::Instance().NowUtcMilliseconds()), c.local);
    }
}

TEST(RuntimeClock, WithoutVirtualClockTheWallClockCannotBeMoved) {
    Runtime runtime;
    EXPECT_FALSE(runtime.virtualClock());
    // Without a virtual clock the time comes from the system, so the move is refused and reported
    // as false.
    EXPECT_FALSE(runtime.MoveWallClock(1000));
}

// Uses a different word for each value of the flags, so the journal shows the order of the calls
// as well as any repetition.
class LifecycleProbe final : public Component {
  public:
    explicit LifecycleProbe(Journal& journal) : journal_(journal) {}
    void OnApplicationPause(bool paused) override {
        journal_.push_back(paused ? "pause" : "unpause");
    }
    void OnApplicationFocus(bool focused) override {
        journal_.push_back(focused ? "focus" : "blur");
    }
    void OnApplicationQuit() override { journal_.push_back("quit"); }

  private:
    Journal& journal_;
};

TEST(RuntimeLifecycle, PauseResumeAndQuitReachTheSceneOnce) {
    Runtime runtime(Virtual());
    Journal journal;
    runtime.scene().CreateObject("Probe").AddComponent<LifecycleProbe>(journal);
    runtime.StepVirtualFrame();

    // Resuming a runtime that is not paused returns false and tells the scene nothing; the same
    // holds for the second Pause below.
    EXPECT_FALSE(runtime.Resume());
    EXPECT_TRUE(runtime.Pause());
    EXPECT_FALSE(runtime.Pause());
    EXPECT_TRUE(runtime.paused());
    EXPECT_TRUE(runtime.Resume());
    runtime.Quit();
    runtime.Quit();
    // Focus goes before the pause and comes back after the unpause, so the two pairs mirror each
    // other. The refused calls and the second Quit add no entries.
    EXPECT_EQ(journal, (Journal{"blur", "pause", "unpause", "focus", "quit"}));
    EXPECT_TRUE(runtime.quitRequested());
}

TEST(RuntimeLifecycle, HeadlessRealtimeLoopEndsOnStopAndQuits) {
    Runtime runtime;
    Journal journal;
    runtime.scene().CreateObject("Probe").AddComponent<LifecycleProbe>(journal);
    // Already set when the loop is entered, so the test does not depend on real time passing. The
    // scene must still be told about the quit.
    const std::atomic<bool> stop{true};
    runtime.RunRealtime(stop);
    EXPECT_EQ(journal, (Journal{"quit"}));
}

TEST(RuntimeRender, ScreenshotIsAtDesignSize) {
    RuntimeOptions options = Virtual();
    // Small and unlike the usual screen, so a picture made at some default size would fail the
    // checks. No window is opened.
    options.designSize = {90, 160};
    Runtime runtime(options);
    const Bitmap& frame = runtime.RenderFrame();
    EXPECT_EQ(frame.width(), 90);
    EXPECT_EQ(frame.height(), 160);
}

// The window path, on SDL's offscreen driver: frames are drawn and presented, and closing the
// window (SDL's quit event) ends the real-time loop with the application quit.
TEST(RuntimeWindow, ClosingTheWindowEndsTheLoopWithAQuit) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    RuntimeOptions options;
    options.windowWidth = 90;
    options.windowHeight = 160;
    Runtime runtime(options);
    std::string error;
    // SDL reads the driver name when its video part is initialised, so the variable has to be set
    // before this call. If opening fails, the filled-in error text becomes the test's message.
    ASSERT_TRUE(runtime.OpenWindow(error)) << error;
    ASSERT_TRUE(runtime.hasWindow());
    Journal journal;
    runtime.scene().CreateObject("Probe").AddComponent<LifecycleProbe>(journal);
    runtime.Step(0.016f);
    // Opening the window and presenting a frame must not count as a request to quit; this
    // separates the later quit from the setup.
    EXPECT_FALSE(runtime.quitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue and returns 1 when it was added; 0 would mean that an
    // event filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // Stays false, so the queued event is the one thing that can end the loop.
    const std::atomic<bool> stop{false};
    runtime.RunRealtime(stop);
    EXPECT_TRUE(runtime.quitRequested());
    // The probe hears of the quit once, although the request came from the window and the loop
    // then ended because of it.
    EXPECT_EQ(journal, (Journal{"quit"}));
    ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace engine
