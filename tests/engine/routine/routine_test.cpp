/*
 * Starts small coroutines on a RoutineRunner, moves the Time singleton by hand and checks in which
 * frame each coroutine resumes, ends or is destroyed. A full frame is BeginFrame, then Step for
 * the routines phase, then StepEndOfFrame; the fixture's Frame helper bundles the three, and tests
 * that need a finer order make the calls themselves. Coroutines report through logs, counters and
 * frame numbers written via pointers to a test's locals, so those locals have to outlive any
 * coroutine frame that still writes to them. Time is shared between tests and between the cases of
 * a loop, so it is reset before each.
 */
#include "engine/routine/routine.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "tests/support/alloc_counter.hpp"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Counts destructions so tests can see that a coroutine frame was destroyed.
struct Probe {
    // Borrowed, not owned. The count goes up both when a coroutine body runs to its end and when
    // its frame is destroyed while suspended.
    int* destroyed;
    ~Probe() { ++*destroyed; }
};

class RoutineTest : public ::testing::Test {
  protected:
    void SetUp() override { Time::Instance().Reset(); }
    void TearDown() override { Time::Instance().Reset(); }

    // One frame of `dt` game-and-real seconds: routines phase, then end of frame.
    void Frame(float dt = 0.25f) {
        // BeginFrame takes the frame's duration and an absolute real time, so the real clock is
        // summed here. Durations such as 0.25 are exact in binary, which lets the tests expect
        // exact frame numbers.
        real_ += static_cast<double>(dt);
        Time::Instance().BeginFrame(dt, real_);
        runner_.Step();
        runner_.StepEndOfFrame();
    }
    std::int64_t FrameCount() const { return Time::Instance().frameCount(); }

    // Running total used by Frame alone; tests that call BeginFrame directly pass their own real
    // time and leave this as it is.
    double real_ = 0.0;
    // As a member it outlives the locals of the test body. A routine still waiting at that point
    // is destroyed later, so a Probe in its frame would count through a pointer to a variable that
    // is gone.
    RoutineRunner runner_;  // tests stop routines whose frames refer to their locals
};

// The name is taken by value so that it is stored in the coroutine frame; a reference to the
// caller's temporary would dangle after the first suspension.
Routine Mark(Log* log, std::string name) {
    log->push_back(name + ":begin");
    co_await NextFrame();
    log->push_back(name + ":end");
}

// Stores a frame number and not a flag, so a test can tell exactly when the wait ended. Callers
// preset the target to -1, meaning not resumed yet.
Routine RecordFrameAfterSeconds(float seconds, std::int64_t* resumedAt) {
    co_await WaitForSeconds(seconds);
    *resumedAt = Time::Instance().frameCount();
}

Routine RecordFrameAfterRealtime(float seconds, std::int64_t* resumedAt) {
    co_await WaitForSecondsRealtime(seconds);
    *resumedAt = Time::Instance().frameCount();
}

TEST_F(RoutineTest, StartRunsUntilFirstSuspension) {
    Log log;
    // Start itself runs the body up to its first co_await, which is why the log already has an
    // entry before any Step.
    RoutineHandle h = runner_.Start(Mark(&log, "a"));
    EXPECT_EQ(log, (Log{"a:begin"}));
    EXPECT_TRUE(runner_.IsRunning(h));
    runner_.Step();  // same frame: a frame wait is not over
    EXPECT_EQ(log, (Log{"a:begin"}));
    Frame();
    EXPECT_EQ(log, (Log{"a:begin", "a:end"}));
    EXPECT_FALSE(runner_.IsRunning(h));
    EXPECT_EQ(runner_.Count(), 0u);
}

TEST_F(RoutineTest, RoutineEndingBeforeSuspendingLeavesNothingRunning) {
    // Captures nothing and takes a pointer parameter instead. Parameters are copied into the
    // coroutine frame, while captures stay in the closure object, which may be gone by the time a
    // coroutine resumes.
    auto immediate = [](int* n) -> Routine {
        ++*n;
        co_return;
    };
    int n = 0;
    RoutineHandle h = runner_.Start(immediate(&n));
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(runner_.IsRunning(h));
    EXPECT_EQ(runner_.Count(), 0u);
    // An empty Routine has no body to run; Start accepts it and returns a handle that is not
    // running.
    EXPECT_FALSE(runner_.IsRunning(runner_.Start(Routine())));
}

TEST_F(RoutineTest, WaitForSecondsLandsOnFirstFrameAtOrAfterItsTime) {
    struct Case {
        // Best a multiple of dt, because the lead-in runs whole frames: 0.75 with dt 0.25 gives
        // three frames and a start at exactly 0.75.
        float startAfter;  // game seconds of frames run before the wait begins
        float seconds;
        float dt;
        std::int64_t framesUntilResume;
    };
    // Comparisons with NaN are false, so a deadline computed from it would never count as reached
    // unless the wait handles it first.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 1.0f, 0.25f, 4},     // exactly on a frame
        {0.0f, 1.0f, 0.375f, 3},    // 1.125 is the first frame at or after 1.0
        {0.0f, 0.5f, 1.0f, 1},      // one long frame covers the wait
        {0.5f, 0.5f, 0.25f, 2},     // started at t = 0.5 (after two frames)
        {0.75f, 0.625f, 0.25f, 3},  // deadline 1.375 between frames 1.25 and 1.5
        {0.0f, 0.0f, 0.25f, 1},     // zero waits for the next frame
        {0.0f, -2.0f, 0.25f, 1},    // negative counts as zero
        {0.0f, nan, 0.25f, 1},      // NaN counts as zero instead of waiting for ever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "start " << c.startAfter << " wait " << c.seconds << " dt " << c.dt);
        Time::Instance().Reset();
        real_ = 0.0;
        RoutineRunner runner;
        // Lead-in frames run before the routine exists and need no Step. With startAfter 0 the
        // loop body is skipped and the wait begins at frame 0.
        while (Time::Instance().time() < static_cast<double>(c.startAfter)) {
            Time::Instance().BeginFrame(c.dt, 0.0);
        }
        const std::int64_t startFrame = FrameCount();
        std::int64_t resumedAt = -1;
        runner.Start(RecordFrameAfterSeconds(c.seconds, &resumedAt));
        // The cap of 20 frames turns a wait that never ends into a failed expectation instead of a
        // hang, since resumedAt then stays -1.
        for (int i = 0; i < 20 && resumedAt < 0; ++i) {
            Time::Instance().BeginFrame(c.dt, 0.0);
            runner.Step();
        }
        // Measured from the start frame. In the row with start 0.75 the wait begins in frame 3,
        // its deadline is 1.375, and frame 6 at time 1.5 is the first to reach it: 6 - 3 = 3.
        EXPECT_EQ(resumedAt - startFrame, c.framesUntilResume);
    }
}

Routine AwaitsAPreparedWait(std::int64_t* resumedAt) {
    // The wait object is a local, so it lives in the coroutine frame across both suspensions
    // before it is awaited.
    auto wait = WaitForSeconds(0.5f);
    co_await NextFrame();
    co_await NextFrame();
    co_await wait;  // counted from here (t = 0.5), not from where it was made
    *resumedAt = Time::Instance().frameCount();
}

TEST_F(RoutineTest, WaitTimeCountsFromTheSuspension) {
    std::int64_t resumedAt = -1;
    runner_.Start(AwaitsAPreparedWait(&resumedAt));
    for (int i = 0; i < 6; ++i) {
        Frame(0.25f);
    }
    // Two frame waits bring time to 0.5 in frame 2; adding 0.5 gives a deadline of 1.0, reached in
    // frame 4. Counting from the creation at time 0 would end the wait earlier.
    EXPECT_EQ(resumedAt, 4);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameTimeWaitsOnly) {
    std::int64_t scaled = -1;
    std::int64_t realtime = -1;
    runner_.Start(RecordFrameAfterSeconds(0.5f, &scaled));
    runner_.Start(RecordFrameAfterRealtime(0.5f, &realtime));
    Time::Instance().timeScale(0.0f);
    // Forty frames are 10 seconds of real time and none of game time. The realtime wait is over in
    // frame 2, when the real clock reaches 0.5, while the scaled one makes no progress.
    for (int i = 0; i < 40; ++i) {
        Frame(0.25f);
    }
    EXPECT_EQ(realtime, 2);
    EXPECT_EQ(scaled, -1);
    Time::Instance().timeScale(2.0f);  // 0.25 s frames now advance game time by 0.5 s
    Frame(0.25f);
    // Game time stood at 0 through frame 40, so the doubled step of frame 41 takes it straight to
    // the deadline of 0.5.
    EXPECT_EQ(scaled, 41);
}

TEST_F(RoutineTest, RealtimeWaitFollowsTheRealClockNotFrameDurations) {
    std::int64_t resumed = -1;
    runner_.Start(RecordFrameAfterRealtime(1.0f, &resumed));
    // Frames claim 0.25 s each but the real clock jumps: the real clock decides.
    Time::Instance().BeginFrame(0.25f, 0.5);
    runner_.Step();
    EXPECT_EQ(resumed, -1);
    // The two durations add up to just 0.5 s, but the real clock now reads 3.0 and is past the 1.0
    // deadline. Summing durations would have resumed the routine in frame 4.
    Time::Instance().BeginFrame(0.25f, 3.0);
    runner_.Step();
    EXPECT_EQ(resumed, 2);
}

// The second wait begins while the end-of-frame pass is still running, the case where a runner
// could resume the same routine twice in one pass.
Routine EndOfFrameTwice(Log* log) {
    log->push_back("start");
    co_await WaitForEndOfFrame();
    log->push_back("eof1@" + std::to_string(Time::Instance().frameCount()));
    co_await WaitForEndOfFrame();
    log->push_back("eof2@" + std::to_string(Time::Instance().frameCount()));
}

TEST_F(RoutineTest, EndOfFrameResumesOnlyInTheEndOfFramePass) {
    Log log;
    // The frame begins before the routine starts, so the end of frame 1 is still ahead and the
    // first wait ends there, not in frame 2.
    Time::Instance().BeginFrame(0.25f, 0.25);
    runner_.Start(EndOfFrameTwice(&log));
    runner_.Step();
    EXPECT_EQ(log, (Log{"start"}));
    runner_.StepEndOfFrame();
    EXPECT_EQ(log, (Log{"start", "eof1@1"}));
    runner_.StepEndOfFrame();  // awaited again in this pass: belongs to the next frame's end
    EXPECT_EQ(log.size(), 2u);
    Time::Instance().BeginFrame(0.25f, 0.5);
    runner_.Step();
    EXPECT_EQ(log.size(), 2u);
    runner_.StepEndOfFrame();
    EXPECT_EQ(log, (Log{"start", "eof1@1", "eof2@2"}));
}

// Runs until it is stopped or its runner is destroyed. It touches the counter on resumption only,
// so destroying a suspended frame does not need the counter to be alive.
Routine CountFrames(int* n) {
    for (;;) {
        co_await NextFrame();
        ++*n;
    }
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameEvenWhenStartedBeforeTheStep) {
    int n = 0;
    Time::Instance().BeginFrame(0.25f, 0.25);
    runner_.Start(CountFrames(&n));  // as from an Update earlier in this frame
    runner_.Step();
    runner_.Step();
    // The wait began within frame 1, so neither Step of that frame may end it. The count of 3
    // below comes from frames 2, 3 and 4.
    EXPECT_EQ(n, 0);
    for (int i = 0; i < 3; ++i) {
        Frame();
        runner_.Step();  // a second step in the same frame does not resume again
    }
    EXPECT_EQ(n, 3);
}

// Expresses one condition in both forms, with the flag negated for WaitWhile, so both must give
// the same timing. The predicates capture the pointer, not the value, and so see later changes of
// the flag.
Routine WaitOn(bool untilForm, const bool* flag, int* done) {
    if (untilForm) {
        co_await WaitUntil([flag] { return *flag; });
    } else {
        co_await WaitWhile([flag] { return !*flag; });
    }
    ++*done;
}

TEST_F(RoutineTest, WaitUntilAndWaitWhile) {
    struct Case {
        bool untilForm;
        bool initiallySet;
        int setAfterFrames;  // frames after which the flag turns true
        int framesUntilDone;
    };
    const Case cases[] = {
        {true, true, 0, 0},  // already satisfied: no suspension
        {false, true, 0, 0},
        {true, false, 3, 4},  // set before frame 4's step, which resumes it
        {false, false, 3, 4},
        {true, false, 0, 1},  // set before the first frame: resumed by its step
        {false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "until " << c.untilForm << " initially "
                                        << c.initiallySet << " after " << c.setAfterFrames);
        Time::Instance().Reset();
        RoutineRunner runner;
        bool flag = c.initiallySet;
        int done = 0;
        runner.Start(WaitOn(c.untilForm, &flag, &done));
        // The predicate is satisfied when first asked, so the body runs to its end inside Start
        // and no frame is needed.
        if (c.initiallySet) {
            EXPECT_EQ(done, 1);
            EXPECT_EQ(runner.Count(), 0u);
            continue;
        }
        for (int f = 0; f < 10 && done == 0; ++f) {
            // Here f is the number of frames already run. With setAfterFrames 3 the flag turns
            // true before the fourth BeginFrame, so the Step of frame 4 sees it and frameCount
            // reads 4.
            if (f == c.setAfterFrames) {
                flag = true;  // as an Update before this frame's routines phase
            }
            Time::Instance().BeginFrame(0.25f, 0.0);
            runner.Step();
        }
        EXPECT_EQ(done, 1);
        EXPECT_EQ(Time::Instance().frameCount(), c.framesUntilDone);
    }
}

// Awaited by Outer and never started on its own. Both share one destruction counter, so a count of
// 2 means that both frames are gone.
Routine Inner(Log* log, int* destroyed) {
    Probe probe{destroyed};
    log->push_back("inner:begin");
    co_await WaitForSeconds(0.5f);
    log->push_back("inner:end@" + std::to_string(Time::Instance().frameCount()));
}

Routine Outer(Log* log, int* destroyed) {
    Probe probe{destroyed};
    log->push_back("outer:begin");
    // The Routine is a temporary that lives until the end of this full expression, so Outer's
    // frame holds it while Outer is suspended, and destroying Outer destroys it too.
    co_await Inner(log, destroyed);
    log->push_back("outer:after@" + std::to_string(Time::Instance().frameCount()));
    co_await NextFrame();
    log->push_back("outer:end@" + std::to_string(Time::Instance().frameCount()));
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndOuterResumesRightAfterIt) {
    Log log;
    int destroyed = 0;
    runner_.Start(Outer(&log, &destroyed));
    EXPECT_EQ(log, (Log{"outer:begin", "inner:begin"}));
    Frame();
    EXPECT_EQ(log.size(), 2u);
    // Time reaches 0.5, so Inner ends and Outer goes on within the same Step; both entries
    // therefore carry frame 2. A runner that resumed Outer a frame late would log 3.
    Frame();
    EXPECT_EQ(log, (Log{"outer:begin", "inner:begin", "inner:end@2", "outer:after@2"}));
    EXPECT_EQ(destroyed, 1);  // the inner frame ends with its await expression
    Frame();
    EXPECT_EQ(log.back(), "outer:end@3");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(runner_.Count(), 0u);
}

// Both ways of ending are tried while Inner waits. The unchanged log shows that the frames are
// destroyed without being resumed, and the count of 2 that the nested frame goes with the outer
// one.
TEST_F(RoutineTest, StoppingOrDestroyingTheRunnerDestroysNestedFrames) {
    for (bool destroyRunner : {false, true}) {
        SCOPED_TRACE(destroyRunner ? "runner destroyed" : "stopped");
        Log log;
        int destroyed = 0;
        // Held by pointer so that the test can destroy the runner at a chosen moment, ahead of the
        // log and counter that its frames refer to.
        auto runner = std::make_unique<RoutineRunner>();
        RoutineHandle h = runner->Start(Outer(&log, &destroyed));
        if (destroyRunner) {
            runner.reset();
        } else {
            runner->Stop(h);
            EXPECT_FALSE(runner->IsRunning(h));
        }
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(log, (Log{"outer:begin", "inner:begin"}));
    }
}

Routine Throwing(Log* log, bool beforeSuspending) {
    log->push_back("throwing:begin");
    // Decides where the exception leaves the body: inside Start when thrown before any suspension,
    // otherwise inside the Step that resumes it.
    if (!beforeSuspending) {
        co_await NextFrame();
    }
    throw std::runtime_error("boom");
    co_return;
}

Routine CatchesNested(Log* log) {
    try {
        // The exception is raised when the nested routine is resumed, and surfaces from this
        // co_await as if from an ordinary call.
        co_await Throwing(log, false);
    } catch (const std::runtime_error& e) {
        log->push_back(std::string("caught:") + e.what());
    }
    // Waits after the handler, because co_await is not allowed inside a catch block. It also shows
    // that the routine can still suspend after it has caught something.
    co_await NextFrame();
    log->push_back("catcher:end");
}

TEST_F(RoutineTest, ExceptionEndsOnlyTheRoutineThatThrew) {
    for (bool beforeSuspending : {true, false}) {
        SCOPED_TRACE(beforeSuspending ? "before suspending" : "after a wait");
        Time::Instance().Reset();
        RoutineRunner runner;
        Log log;
        int frames = 0;
        RoutineHandle thrower = runner.Start(Throwing(&log, beforeSuspending));
        // Started second, so it is stepped after the thrower. Three counted frames mean that the
        // exception neither escaped from Start or Step nor cut the pass short.
        RoutineHandle counter = runner.Start(CountFrames(&frames));
        for (int i = 0; i < 3; ++i) {
            Time::Instance().BeginFrame(0.25f, 0.0);
            runner.Step();
        }
        EXPECT_FALSE(runner.IsRunning(thrower));
        EXPECT_TRUE(runner.IsRunning(counter));
        EXPECT_EQ(frames, 3);
    }
}

TEST_F(RoutineTest, NestedExceptionReachesTheAwaitingRoutine) {
    Log log;
    runner_.Start(CatchesNested(&log));
    // The throw and the catch happen in this one frame; the entry after the handler needs another.
    Frame();
    EXPECT_EQ(log, (Log{"throwing:begin", "caught:boom"}));
    Frame();
    EXPECT_EQ(log.back(), "catcher:end");
}

TEST_F(RoutineTest, ThrowingPredicateEndsTheRoutine) {
    auto waiter = [](int* after) -> Routine {
        // Lives in the coroutine frame, so the predicate can hold a reference to it for as long as
        // the routine waits.
        int calls = 0;
        co_await WaitUntil([&calls] {
            // The first question comes when the wait begins and must return false so that the
            // routine suspends; the second comes from Step and throws there. With no handler in
            // the body, the line after the wait is never reached.
            if (++calls > 1) {
                throw std::runtime_error("predicate");
            }
            return false;
        });
        ++*after;
    };
    int after = 0;
    RoutineHandle h = runner_.Start(waiter(&after));
    EXPECT_TRUE(runner_.IsRunning(h));
    Frame();
    EXPECT_FALSE(runner_.IsRunning(h));
    EXPECT_EQ(after, 0);
}

// The predicate is called by the very runner it acts on, and its closure lives in the frame being
// ended. Destruction therefore has to wait until the predicate has returned.
TEST_F(RoutineTest, PredicateMayStopItsRoutineOrDestroyTheRunner) {
    for (bool destroyRunner : {false, true}) {
        SCOPED_TRACE(destroyRunner ? "destroys the runner" : "stops its routine");
        struct State {
            std::unique_ptr<RoutineRunner> runner = std::make_unique<RoutineRunner>();
            // Filled in when Start returns. The first question is asked inside Start, when this is
            // still an empty handle, so the predicate acts from its second call on.
            RoutineHandle self;
            bool destroyRunner = false;
            int destroyed = 0;
            int after = 0;
            int asked = 0;
        } st;
        st.destroyRunner = destroyRunner;
        auto waiter = [](State* s) -> Routine {
            Probe probe{&s->destroyed};
            co_await WaitUntil([s] {
                if (++s->asked == 1) {
                    return false;  // asked once when the wait begins
                }
                if (s->destroyRunner) {
                    s->runner.reset();
                } else {
                    s->runner->Stop(s->self);
                }
                return s->asked > 1;  // reads the capture: its frame must still exist
            });
            ++s->after;
        };
        int frames = 0;
        // The Step below is called through this copy because the predicate may reset the owning
        // pointer while Step is running. The copy is not used after that call.
        RoutineRunner* runner = st.runner.get();
        st.self = runner->Start(waiter(&st));
        runner->Start(CountFrames(&frames));
        Time::Instance().BeginFrame(0.25f, 0.0);
        runner->Step();
        EXPECT_EQ(st.destroyed, 1);
        // The predicate returned true, yet the routine was not resumed: being stopped outweighs a
        // satisfied wait.
        EXPECT_EQ(st.after, 0);
        // The counter is second in line. Stopping only the first routine lets the pass go on to
        // it, giving 1; destroying the runner ends the pass before its turn, giving 0.
        EXPECT_EQ(frames, destroyRunner ? 0 : 1);
        EXPECT_EQ(st.runner == nullptr, destroyRunner);
    }
}

// Routines that act on the runner that steps them.
struct Actors {
    explicit Actors(RoutineRunner* r) : runner(r) {}
    // Borrowed; Looper does not use it, while the routines that stop or start others do.
    RoutineRunner* runner;
    Log log;
    // Set by the tests from what Start returns. Routines that read a handle do so after their
    // first frame wait, by which time it has been filled in.
    RoutineHandle a, b, c;
    int destroyed = 0;
};

// Logs the name with a running number, so the log shows how often it was resumed and in what order
// among the others. It refers to the Actors object at each resumption and at its destruction.
Routine Looper(Actors* s, std::string name) {
    Probe probe{&s->destroyed};
    for (int i = 1;; ++i) {
        co_await NextFrame();
        s->log.push_back(name + std::to_string(i));
    }
}

// Takes a pointer to the handle because the victim may be started after this routine, in which
// case no handle exists yet when the coroutine is created.
Routine StopsOther(Actors* s, RoutineHandle* victim) {
    co_await NextFrame();
    s->log.push_back("stop");
    s->runner->Stop(*victim);
    co_await NextFrame();
    s->log.push_back("stopper:end");
}

Routine StopsSelf(Actors* s) {
    Probe probe{&s->destroyed};
    co_await NextFrame();
    // The frame cannot be destroyed while its own body is executing, so the stop takes effect at
    // the next co_await, where the frame is destroyed instead of suspended.
    s->runner->Stop(s->a);
    s->log.push_back("after-self-stop");  // runs on to the next suspension
    co_await NextFrame();
    s->log.push_back("never");
}

Routine Spawns(Actors* s) {
    co_await NextFrame();
    // Calls Start from within Step, so the set of routines grows while the runner is going through
    // it. The new Looper runs to its first wait here and logs nothing yet.
    s->c = s->runner->Start(Looper(s, "c"));
    s->log.push_back("spawned");
    co_await NextFrame();
}

TEST_F(RoutineTest, StoppingAnEarlierOrLaterRoutineDuringStep) {
    for (bool victimFirst : {true, false}) {
        SCOPED_TRACE(victimFirst ? "victim stepped before" : "victim stepped after");
        Time::Instance().Reset();
        RoutineRunner runner;
        Actors s(&runner);
        if (victimFirst) {
            s.a = runner.Start(Looper(&s, "a"));
            s.b = runner.Start(StopsOther(&s, &s.a));
        } else {
            s.b = runner.Start(StopsOther(&s, &s.a));
            s.a = runner.Start(Looper(&s, "a"));
        }
        for (int i = 0; i < 3; ++i) {
            Time::Instance().BeginFrame(0.25f, 0.0);
            runner.Step();
        }
        // A victim stepped first logs a1 in frame 1 before it is stopped; one stepped later is
        // stopped before its turn and logs nothing. The stopper ends in frame 2, and frame 3 shows
        // that nothing follows.
        const Log expected =
            victimFirst ? Log{"a1", "stop", "stopper:end"} : Log{"stop", "stopper:end"};
        EXPECT_EQ(s.log, expected);
        // Only Looper carries a Probe, so the stopper's own end is not counted.
        EXPECT_EQ(s.destroyed, 1);
        EXPECT_FALSE(runner.IsRunning(s.a));
    }
}

TEST_F(RoutineTest, StoppingItselfEndsAtTheNextSuspension) {
    Actors s(&runner_);
    s.a = runner_.Start(StopsSelf(&s));
    Frame();
    EXPECT_EQ(s.log, (Log{"after-self-stop"}));
    // The frame is gone within the same Step, at the second wait of the body, not in the next
    // frame.
    EXPECT_EQ(s.destroyed, 1);
    EXPECT_FALSE(runner_.IsRunning(s.a));
    Frame();
    EXPECT_EQ(s.log, (Log{"after-self-stop"}));
}

TEST_F(RoutineTest, RoutineStartedDuringStepIsNotSteppedAgainInThatStep) {
    Actors s(&runner_);
    s.b = runner_.Start(Spawns(&s));
    Frame();
    EXPECT_EQ(s.log, (Log{"spawned"}));
    EXPECT_TRUE(runner_.IsRunning(s.c));
    // The spawned routine began waiting in frame 1, so this frame is the first to resume it and
    // yields c1.
    Frame();
    EXPECT_EQ(s.log, (Log{"spawned", "c1"}));
    runner_.StopAll();  // its frame refers to `s`, which ends before the fixture's runner
}

TEST_F(RoutineTest, StopAllFromInsideARoutine) {
    // Ends three routines in different positions: one already stepped, the one running, and one
    // whose turn is still to come.
    auto stopAll = [](Actors* s) -> Routine {
        Probe probe{&s->destroyed};
        co_await NextFrame();
        s->runner->StopAll();
        co_await NextFrame();
        s->log.push_back("never");
    };
    Actors s(&runner_);
    s.a = runner_.Start(Looper(&s, "a"));
    s.b = runner_.Start(stopAll(&s));
    s.c = runner_.Start(Looper(&s, "c"));
    Frame();
    // Routine c is stopped before its turn, so only a has logged. All three frames are destroyed
    // by the end of this Step, the caller's at its next wait.
    EXPECT_EQ(s.log, (Log{"a1"}));
    EXPECT_EQ(s.destroyed, 3);
    EXPECT_EQ(runner_.Count(), 0u);
    Frame();
    EXPECT_EQ(s.log, (Log{"a1"}));
}

TEST_F(RoutineTest, RoutineThatDestroysItsRunnerIsDestroyedAtItsSuspension) {
    struct Owner {
        std::unique_ptr<RoutineRunner> runner = std::make_unique<RoutineRunner>();
        int destroyed = 0;
        Log log;
    };
    auto destroyer = [](Owner* o) -> Routine {
        Probe probe{&o->destroyed};
        co_await NextFrame();
        // Destroys the runner while its Step is on the call stack. The body keeps running and may
        // still use the Owner, which the test holds; its frame is destroyed at the next co_await
        // although no runner is left.
        o->runner.reset();
        o->log.push_back("after-reset");
        co_await NextFrame();
        o->log.push_back("never");
    };
    Owner o;
    Actors other(o.runner.get());
    o.runner->Start(destroyer(&o));
    o.runner->Start(Looper(&other, "x"));
    Time::Instance().BeginFrame(0.25f, 0.0);
    // The object this is called on is gone before the call returns, so Step must not touch its
    // members once the routine has handed control back.
    o.runner->Step();
    EXPECT_EQ(o.runner, nullptr);
    EXPECT_EQ(o.log, (Log{"after-reset"}));
    EXPECT_EQ(o.destroyed, 1);
    EXPECT_EQ(other.destroyed, 1);
    // The second routine was destroyed along with the runner without getting its turn.
    EXPECT_TRUE(other.log.empty());
}

TEST_F(RoutineTest, HandlesOfEndedRoutinesAndOtherRunnersAreHarmless) {
    Actors s(&runner_);
    // Declared after the Actors object and so destroyed before it: the Looper left in this runner
    // has a Probe that still counts into it.
    RoutineRunner other;
    RoutineHandle mine = runner_.Start(Looper(&s, "a"));
    // Both are the first routine of their runner, so a handle made of a position alone could not
    // tell them apart.
    RoutineHandle theirs = other.Start(Looper(&s, "b"));
    runner_.Stop(theirs);
    EXPECT_TRUE(other.IsRunning(theirs));
    EXPECT_FALSE(runner_.IsRunning(theirs));
    runner_.Stop(mine);
    // Stopping an ended routine again, like stopping an empty handle, does nothing; the count of 1
    // below shows that just one frame was destroyed.
    runner_.Stop(mine);
    runner_.Stop(RoutineHandle{});
    EXPECT_FALSE(runner_.IsRunning(mine));
    EXPECT_EQ(s.destroyed, 1);
}

TEST_F(RoutineTest, SteppingWaitingRoutinesDoesNotAllocate) {
    int frames = 0;
    bool flag = false;
    // Alternates predicate waits and frame waits, so the measurement covers a predicate being
    // stored anew as well as being asked again.
    auto predicateLoop = [](const bool* f) -> Routine {
        for (;;) {
            co_await WaitUntil([f] { return *f; });
            co_await NextFrame();
        }
    };
    // Passes through three kinds of wait. With 0.25 s frames a round takes three frames: two for
    // the game-time wait, one for the realtime wait, and the end of that same frame.
    auto secondsLoop = []() -> Routine {
        for (;;) {
            co_await WaitForSeconds(0.5f);
            co_await WaitForSecondsRealtime(0.25f);
            co_await WaitForEndOfFrame();
        }
    };
    for (int i = 0; i < 8; ++i) {
        runner_.Start(CountFrames(&frames));
        runner_.Start(predicateLoop(&flag));
        runner_.Start(secondsLoop());
    }
    // One frame runs before counting starts, so storage that grows on first use is not charged to
    // the steady state. The coroutine frames were already allocated when the routines were
    // started.
    Frame();
    const wumble::test::AllocationScope measured;
    for (int i = 0; i < 50; ++i) {
        // True in every third frame, so the predicate routines both stay waiting and get resumed
        // during the measurement.
        flag = (i % 3) == 0;
        Frame();
    }
    // Read before the expectations, which may allocate themselves.
    const std::size_t allocations = measured.Count();
    EXPECT_EQ(allocations, 0u);
    // Eight counters, each resumed in the first frame and in the 50 measured ones.
    EXPECT_EQ(frames, 8 * 51);
}

}  // namespace
}  // namespace engine
