/*
 * Drives a scheduler of timed callbacks frame by frame and records the calls in order. Entries
 * have an interval, a number of calls and an optional owner, and they are addressed by the id that
 * Add returns. The fixture ticks the manager directly, while the last test runs full scene phases
 * to check a button that is held back for a few seconds. Both reset the shared clock before and
 * after.
 */
#include "game/core/time_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/selectable.hpp"
#include "tests/support/scene_phases.hpp"

namespace wumble::testing {
namespace {

class TimeManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Time::Instance().Reset(); }
    void TearDown() override { engine::Time::Instance().Reset(); }

    // One frame of `dt` seconds of real time, then the scheduler's pass.
    void Frame(double dt) {
        realtime_ += dt;
        engine::Time::Instance().BeginFrame(static_cast<float>(dt), realtime_);
        manager.Tick();
    }

    engine::Scene scene;
    // Built from `scene`, so it must be declared after it. Each test gets a new manager, whose ids
    // start at 1.
    TimeManager& manager = scene.CreateObject("TimeManager").AddComponent<TimeManager>();
    std::vector<std::string> calls;
    double realtime_ = 0.0;
};

TEST_F(TimeManagerTest, CountedEntryCallsAtItsIntervalThenGoes) {
    // Calls fall at 1, 2 and 3 s: the first half-second frame brings none, then every second frame
    // brings one. After the third call the entry is gone, so even a 5 s frame adds nothing.
    const std::int32_t id = manager.Add([this] { calls.push_back("a"); }, 1.0f, 3);
    EXPECT_EQ(id, 1);
    Frame(0.5);
    EXPECT_TRUE(calls.empty());
    for (int i = 0; i < 3; ++i) {
        Frame(0.5);
        EXPECT_EQ(calls.size(), static_cast<std::size_t>(i + 1));
        Frame(0.5);  // half way to the next call
        EXPECT_EQ(calls.size(), static_cast<std::size_t>(i + 1));
    }
    EXPECT_FALSE(manager.Has(id));
    Frame(5.0);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TimeManagerTest, RepeatingEntryCallsUntilDeleted) {
    // An interval of 0 calls once in every tick, and a count of -1 keeps the entry until it is
    // deleted.
    const std::int32_t id = manager.Add([this] { calls.push_back("r"); }, 0.0f, -1);
    for (int i = 0; i < 5; ++i) {
        Frame(0.1);
    }
    EXPECT_EQ(calls.size(), 5u);
    manager.Delete(id);
    Frame(0.1);
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(manager.Count(), 0u);
}

TEST_F(TimeManagerTest, EntriesRunInIdOrderAndIdsKeepRising) {
    manager.Add([this] { calls.push_back("1"); }, 0.0f, 1);
    const std::int32_t second = manager.Add([this] { calls.push_back("2"); }, 0.0f, 1);
    manager.Delete(second);
    const std::int32_t third = manager.Add([this] { calls.push_back("3"); }, 0.0f, 1);
    EXPECT_EQ(third, 3);  // a freed id is not handed out again
    Frame(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "3"}));
    manager.Clear();
    // Clear also starts the ids over, so an id kept from before it may later name another entry.
    EXPECT_EQ(manager.Add([] {}, 0.0f, 1), 1);
}

TEST_F(TimeManagerTest, CallbackMayDeleteOrReplaceItsOwnEntry) {
    std::int32_t self = 0;
    self = manager.Add(
        [this, &self] {
            calls.push_back("self-delete");
            manager.Delete(self);
            // The freed record may be reused at once by a new entry.
            manager.Add([this] { calls.push_back("added"); }, 0.0f, 1);
        },
        0.0f, -1);
    std::int32_t replaced = 0;
    replaced = manager.Add(
        [this, &replaced] {
            calls.push_back("replace");
            // The entry keeps its id and its place in the order while its own callback is still
            // running.
            manager.UpdateData(
                replaced, [this] { calls.push_back("replacement"); }, 0.0f, -1);
        },
        0.0f, -1);
    // Frame 1 runs the two original callbacks, and the new or replaced ones wait for the next
    // pass. Frame 2 runs "replacement" before "added", in id order. Frame 3 runs only
    // "replacement", as "added" had a single call.
    Frame(0.1);
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self-delete", "replace", "replacement", "added",
                                               "replacement"}));
}

TEST_F(TimeManagerTest, ThrowingCallbackEndsThePassForThatFrame) {
    bool fail = true;
    manager.Add([this] { calls.push_back("first"); }, 0.0f, 1);
    manager.Add(
        [&fail, this] {
            calls.push_back("thrower");
            if (fail) {
                throw std::runtime_error("boom");
            }
        },
        0.0f, -1);
    manager.Add([this] { calls.push_back("after"); }, 0.0f, -1);
    // Must exist before the frame, so that it catches the error logged there. The exception does
    // not leave Tick.
    engine::log::Capture capture;
    Frame(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "thrower"}));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "boom"));
    // The used-up first entry is deleted only by a pass that completes.
    EXPECT_EQ(manager.Count(), 3u);
    fail = false;
    calls.clear();
    // The first entry is still held when this pass begins, but it has no calls left, so it is not
    // run again. This pass completes and removes it, leaving two.
    Frame(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"thrower", "after"}));
    EXPECT_EQ(manager.Count(), 2u);
}

TEST_F(TimeManagerTest, EntryEndsWithItsOwner) {
    auto owner = std::make_shared<char>(0);
    manager.Add([this] { calls.push_back("owned"); }, 0.0f, -1, owner);
    Frame(0.1);
    // Dropping the last shared pointer ends the entry: its callback is not called again, and no
    // Delete is needed.
    owner.reset();
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(manager.Count(), 0u);
}

TEST(DelayCancelTest, CloseButtonComesBackThreeSecondsAfterEachShowing) {
    engine::Time::Instance().Reset();
    engine::Scene scene;
    engine::GameObject& close = scene.CreateObject("Close");
    auto& button = close.AddComponent<engine::Button>();
    engine::GameObject& text = close.CreateChild("Text");
    // Added after the button and the text exist, because it turns both off at once, before any
    // frame runs.
    close.AddComponent<DelayCancel>();
    double realtime = 0.0;
    auto run = [&](double seconds) {
        // Ten frames per second, with 0.5 added so the product rounds to the nearest count: 2.8 s
        // gives 28 frames and 0.3 s gives 3. The checks thus fall at 2.8 and 3.1 s, on either side
        // of the 3 s delay.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            realtime += 0.1;
            engine::Time::Instance().BeginFrame(0.1f, realtime);
            test::RunScenePhases(scene);
        }
    };
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        EXPECT_FALSE(button.interactable());
        EXPECT_FALSE(text.activeSelf());
        run(2.8);
        EXPECT_FALSE(button.interactable());
        run(0.3);
        EXPECT_TRUE(button.interactable());
        EXPECT_TRUE(text.activeSelf());
        // Hiding and showing again starts a new delay, so the second round must pass the same
        // checks from the beginning.
        close.SetActive(false);
        close.SetActive(true);
    }
    engine::Time::Instance().Reset();
}

}  // namespace
}  // namespace wumble::testing
