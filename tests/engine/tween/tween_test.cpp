/*
 * Tests the tween engine by stepping a TweenManager through simulated frames and comparing
 * animated values, write counts and callback logs with results worked out by hand. A test creates
 * tweens through the manager, shapes them with chained setters, advances time with Step, then
 * looks at the value, the handle or the manager's active count. Time is fed in through Step and no
 * clock is read, so the results are repeatable. The curves are checked on their own first, then
 * single tweens, killing and callbacks, sequences, and last the reuse of pooled records.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/alloc_counter.hpp"

namespace engine {

// A four-component value type of a later module (a colour), animated through the traits hook.
struct Rgba {
    float r, g, b, a;
};
template <>
struct TweenTraits<Rgba> {
    // Write fills and Read consumes this many floats in the same order, so the three must change
    // together; a different order would swap channels on the way back.
    static constexpr int kSize = 4;
    static void Write(const Rgba& c, float* out) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    }
    static Rgba Read(const float* in) { return {in[0], in[1], in[2], in[3]}; }
};

namespace {

using Log = std::vector<std::string>;

// A value with a getter and setter that counts writes, as a scene property would be.
struct Prop {
    float value = 0.0f;
    int writes = 0;
    // The getter and setter lambdas capture this, so a Prop must stay at its address for as long
    // as a tween may still call them.
    auto Getter() {
        return [this] { return value; };
    }
    auto Setter() {
        return [this](float v) {
            value = v;
            // Counts calls, not changes: writing the same value again still shows, which lets a
            // test tell a stopped tween from one that repeats its last value.
            ++writes;
        };
    }
};

constexpr float kTol = 1e-5f;

// The value a looping tween or sequence is expected to show once `time` seconds have run.
struct Check {
    float time;
    float value;
};

TEST(EaseTest, ClosedFormCheckpoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The back curves are spelled out from this constant instead of calling the engine. InBack at
    // 0.5 gives 0.25 * (2.70158 * 0.5 - 1.70158), about -0.0877, and OutBack mirrors it to about
    // 1.0877. The in-out variant uses the enlarged s2 and evaluates each half at a doubled t, then
    // halves the result.
    const float s = 1.70158f;
    const float s2 = s * 1.525f;
    const float pi = 3.14159265358979f;
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(pi / 4.0f)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4.0f)},
        {Ease::InOutSine, 0.25f, (1.0f - std::cos(pi / 4.0f)) / 2.0f},
        {Ease::InBack, 0.5f, 0.25f * ((s + 1.0f) * 0.5f - s)},           // overshoots below 0
        {Ease::OutBack, 0.5f, 1.0f + (s + 1.0f) * -0.125f + s * 0.25f},  // above 1
        {Ease::InOutBack, 0.25f, 0.25f * ((s2 + 1.0f) * 0.5f - s2) / 2.0f},
        {Ease::InOutBack, 0.75f, (0.25f * ((s2 + 1.0f) * -0.5f + s2) + 2.0f) / 2.0f},
        {Ease::OutQuad, 1.5f, 1.0f},   // clamped above
        {Ease::InCubic, -1.0f, 0.0f},  // clamped below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " t " << c.t);
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, kTol);
    }
    // Other points than the table's, to show that the overshoot is not confined to the midpoint:
    // InBack at 0.3 is about -0.08.
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it relies on the curves being contiguous from 0 with InOutBack
    // last; a curve added after that one would not be visited unless this bound changes.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBack); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f, kTol);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f, kTol);
    }
}

class TweenTest : public ::testing::Test {
  protected:
    // Feeds the same dt as game time and as unscaled time. The default of 0.25 s is exact in
    // binary, so sums of frames land exactly on the boundaries that the tests check, with no
    // rounding drift.
    void Run(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) {
            tweens_.Step(dt, dt);
        }
    }
    TweenManager tweens_;
};

TEST_F(TweenTest, ValueFollowsTheEaseBetweenStartAndEnd) {
    struct Case {
        Ease ease;
        float frames;  // of 0.25 s, over a 1 s tween from 10 to 20
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 1, 12.5f},       {Ease::InQuad, 2, 12.5f},   {Ease::OutQuad, 2, 17.5f},
        {Ease::InOutCubic, 1, 10.625f}, {Ease::OutCubic, 4, 20.0f}, {Ease::InQuad, 6, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ease " << static_cast<int>(c.ease) << " frames " << c.frames);
        // A fresh manager per row keeps a finished or running tween of one case from touching the
        // next.
        TweenManager tweens;
        Prop p{10.0f};
        tweens.To(p.Getter(), p.Setter(), 20.0f, 1.0f).SetEase(c.ease);
        for (int i = 0; i < static_cast<int>(c.frames); ++i) {
            tweens.Step(0.25f, 0.25f);
        }
        // Worked example: InOutCubic after one frame is at t = 0.25, where the curve gives 4 *
        // 0.25^3 = 0.0625, so the value is 10 + 10 * 0.0625 = 10.625. The row with six frames runs
        // past the end and must stay at 20.
        EXPECT_NEAR(p.value, c.expected, kTol);
    }
}

TEST_F(TweenTest, Vec2ComponentsAnimateTogether) {
    Vec2 pos{0.0f, 100.0f};
    tweens_.To([&] { return pos; }, [&](Vec2 v) { pos = v; }, Vec2{40.0f, 0.0f}, 1.0f)
        .SetEase(Ease::Linear);
    Run(1);
    EXPECT_NEAR(pos.x, 10.0f, kTol);
    EXPECT_NEAR(pos.y, 75.0f, kTol);
    Run(3);
    // Compared without a tolerance, since the last frame must land on the end value itself.
    EXPECT_EQ(pos, (Vec2{40.0f, 0.0f}));
}

TEST_F(TweenTest, ValueTypesWithTraitsAnimateEveryComponent) {
    Rgba colour{};
    // FromTo takes its start value as an argument and so needs no getter. A quarter of the way,
    // blue is 0.2 + 0.25 * 0.4 = 0.3.
    tweens_
        .FromTo([&](Rgba c) { colour = c; }, Rgba{0.0f, 1.0f, 0.2f, 0.0f},
                Rgba{1.0f, 0.0f, 0.6f, 1.0f}, 1.0f)
        .SetEase(Ease::Linear);
    Run(1);
    EXPECT_NEAR(colour.r, 0.25f, kTol);
    EXPECT_NEAR(colour.g, 0.75f, kTol);
    EXPECT_NEAR(colour.b, 0.3f, kTol);
    EXPECT_NEAR(colour.a, 0.25f, kTol);
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValueIsReadWhenItStarts) {
    Prop p{0.0f};
    tweens_.To(p.Getter(), p.Setter(), 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Run(1);
    // Not even the start value may be written while the delay runs, or it would overwrite changes
    // made by others.
    EXPECT_EQ(p.writes, 0);
    p.value = 2.0f;  // changed by someone else during the delay
    Run(1);          // t = 0.5: starts here, from 2
    EXPECT_NEAR(p.value, 2.0f, kTol);
    Run(2);  // t = 1.0: 0.5 s into the tween
    // Halfway from the start value 2 to the end value 10. Had the start been read at creation,
    // this would be 5.
    EXPECT_NEAR(p.value, 6.0f, kTol);
    Run(2);
    EXPECT_NEAR(p.value, 10.0f, kTol);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    Prop p{10.0f};
    tweens_.To(p.Getter(), p.Setter(), 5.0f, 0.5f).SetRelative();
    // Twice the tween's length, so the offset must be applied once and the value must then hold at
    // 10 + 5.
    Run(4);
    EXPECT_FLOAT_EQ(p.value, 15.0f);
}

TEST_F(TweenTest, LoopsRestartAndYoyoAcrossBoundaries) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<Check> checks;  // from 0 to 1 over 1 s, linear, frames of 0.25 s
        float endTime;              // -1: still running at the last check
    };
    // On a boundary between passes a restarting tween already shows the start of the next pass,
    // hence 0 at 1.0 s, while the final pass stays on its end, hence 1 at 2.0 s. With yoyo, odd
    // passes counted from 0 run backwards: 5.25 s is a quarter into pass 5 and shows 0.75, and
    // 40.5 s is halfway into pass 40.
    const Case cases[] = {
        {"restart x2",
         2,
         LoopType::Restart,
         {{0.5f, 0.5f}, {1.0f, 0.0f}, {1.25f, 0.25f}, {2.0f, 1.0f}},
         2.0f},
        {"yoyo x2",
         2,
         LoopType::Yoyo,
         {{0.75f, 0.75f}, {1.0f, 1.0f}, {1.25f, 0.75f}, {2.0f, 0.0f}},
         2.0f},
        {"yoyo x3", 3, LoopType::Yoyo, {{1.5f, 0.5f}, {2.25f, 0.25f}, {3.0f, 1.0f}}, 3.0f},
        {"restart endless", -1, LoopType::Restart, {{7.75f, 0.75f}, {40.25f, 0.25f}}, -1.0f},
        {"yoyo endless",
         -1,
         LoopType::Yoyo,
         {{4.25f, 0.25f}, {5.25f, 0.75f}, {40.5f, 0.5f}},
         -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        Prop p;
        int steps = 0;
        int completes = 0;
        TweenHandle h = tweens.FromTo(p.Setter(), 0.0f, 1.0f, 1.0f)
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .OnStepComplete([&] { ++steps; })
                            .OnComplete([&] { ++completes; });
        float time = 0.0f;
        for (const Check& check : c.checks) {
            // The clock carries over from one check to the next, so the check times in a row must
            // ascend.
            while (time < check.time) {
                tweens.Step(0.25f, 0.25f);
                time += 0.25f;
                // The handle goes inactive in the very step that reaches the end time, not one
                // frame later.
                EXPECT_EQ(h.IsActive(), c.endTime < 0.0f || time < c.endTime) << "at " << time;
            }
            EXPECT_NEAR(p.value, check.value, kTol) << "at " << check.time;
        }
        if (c.endTime > 0.0f) {
            // The step callback also fires for the final pass, so its count equals the number of
            // loops, while completion fires once for the whole tween.
            EXPECT_EQ(steps, c.loops);
            EXPECT_EQ(completes, 1);
        } else {
            EXPECT_EQ(completes, 0);
            EXPECT_GT(steps, 30);
        }
    }
}

TEST_F(TweenTest, LastFrameRunsUpdateThenLoopEndThenCompletionExactlyOnce) {
    Log log;
    Prop p{0.0f};
    TweenHandle h = tweens_.To(p.Getter(), p.Setter(), 3.0f, 0.5f)
                        .OnUpdate([&] { log.push_back("update " + std::to_string(p.value)); })
                        .OnStepComplete([&] { log.push_back("step"); })
                        .OnComplete([&] { log.push_back("complete"); });
    Run(1);
    // A frame in the middle of the tween logs an update and nothing else.
    ASSERT_EQ(log.size(), 1u);
    log.clear();
    Run(1);
    EXPECT_EQ(log, (Log{"update " + std::to_string(3.0f), "step", "complete"}));
    EXPECT_EQ(p.value, 3.0f);  // exactly the end value
    EXPECT_FALSE(h.IsActive());
    const int writes = p.writes;
    Run(5);
    // Completing a tween that has already finished must neither write the end value again nor
    // repeat the callbacks.
    h.Kill(true);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(p.writes, writes);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    struct Case {
        const char* name;
        bool complete;
        int loops;
        LoopType type;
        int framesBefore;  // of 0.25 s over a 1 s tween from 0 to 1, linear
        float expected;
        int completes;
    };
    // Completion goes to where the last pass ends, not simply to the end value. Yoyo x2 finishes
    // on a backward pass and so lands on 0. An endless tween has no last pass, so the current one
    // counts: five frames are 1.25 s, inside the second pass, which ends at 0 for yoyo and at 1
    // for restart.
    const Case cases[] = {
        {"plain kill keeps the value", false, 1, LoopType::Restart, 2, 0.5f, 0},
        {"complete jumps to the end", true, 1, LoopType::Restart, 2, 1.0f, 1},
        {"complete before the start", true, 1, LoopType::Restart, 0, 1.0f, 1},
        {"complete of yoyo x2 ends at the start", true, 2, LoopType::Yoyo, 1, 0.0f, 1},
        {"complete of endless yoyo ends its current pass", true, -1, LoopType::Yoyo, 5, 0.0f, 1},
        {"complete of endless restart", true, -1, LoopType::Restart, 5, 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        Prop p;
        int completes = 0;
        TweenHandle h = tweens.FromTo(p.Setter(), 0.0f, 1.0f, 1.0f)
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .OnComplete([&] { ++completes; });
        for (int i = 0; i < c.framesBefore; ++i) {
            tweens.Step(0.25f, 0.25f);
        }
        h.Kill(c.complete);
        EXPECT_FALSE(h.IsActive());
        EXPECT_NEAR(p.value, c.expected, kTol);
        EXPECT_EQ(completes, c.completes);
        // The snapshot is taken after the kill, so the write made by completing is allowed and a
        // write in a later step is not.
        const int writes = p.writes;
        tweens.Step(0.25f, 0.25f);
        EXPECT_EQ(p.writes, writes);
    }
}

TEST_F(TweenTest, UnscaledTweensRunWhileGameTimeIsFrozen) {
    Prop scaled;
    Prop unscaled;
    tweens_.FromTo(scaled.Setter(), 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    tweens_.FromTo(unscaled.Setter(), 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    for (int i = 0; i < 2; ++i) {
        // The first argument is game time and the second unscaled time, which SetUpdate(true)
        // selects. A game step of zero must not cause even a write of the start value.
        tweens_.Step(0.0f, 0.25f);  // timeScale 0
    }
    EXPECT_EQ(scaled.writes, 0);
    EXPECT_NEAR(unscaled.value, 0.5f, kTol);
    // Different amounts on the two clocks show that each tween follows its own: the scaled one
    // gains 0.5 and the unscaled one 0.25.
    tweens_.Step(0.5f, 0.25f);
    EXPECT_NEAR(scaled.value, 0.5f, kTol);
    EXPECT_NEAR(unscaled.value, 0.75f, kTol);
}

TEST_F(TweenTest, KillTargetStopsSettersAndCallbacksOfThatTargetOnly) {
    int objectA = 0;
    int objectB = 0;
    Prop a1;
    Prop a2;
    Prop b;
    Log log;
    tweens_.FromTo(a1.Setter(), 0.0f, 1.0f, 0.5f).SetTarget(&objectA).OnComplete([&] {
        log.push_back("a1");
    });
    // Still waiting in its delay when the target is killed, so this covers a tween that has not
    // started yet.
    tweens_.FromTo(a2.Setter(), 0.0f, 1.0f, 0.5f).SetTarget(&objectA).SetDelay(1.0f).OnUpdate([&] {
        log.push_back("a2");
    });
    tweens_.FromTo(b.Setter(), 0.0f, 1.0f, 0.5f).SetTarget(&objectB).OnComplete([&] {
        log.push_back("b");
    });
    Run(1);
    const int writesA = a1.writes;
    tweens_.KillTarget(&objectA);
    tweens_.KillTarget(nullptr);  // tweens without a target are never matched
    Run(8);
    EXPECT_EQ(log, (Log{"b"}));
    EXPECT_EQ(a1.writes, writesA);
    EXPECT_EQ(a2.writes, 0);
    EXPECT_FLOAT_EQ(b.value, 1.0f);
    EXPECT_EQ(tweens_.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillTargetsStopsTheTweensOfEveryListedTargetOnly) {
    int targets[4] = {};
    Prop props[4];
    Prop untargeted;
    // The sequence itself has no target and just its member does, so the kill has to look inside
    // sequences.
    Sequence seq = tweens_.CreateSequence();
    seq.Append(tweens_.FromTo(props[3].Setter(), 0.0f, 1.0f, 0.5f).SetTarget(&targets[3]));
    for (int i = 0; i < 3; ++i) {
        tweens_.FromTo(props[i].Setter(), 0.0f, 1.0f, 0.5f).SetTarget(&targets[i]);
    }
    tweens_.FromTo(untargeted.Setter(), 0.0f, 1.0f, 0.5f);
    Run(1);
    std::vector<const void*> doomed = {&targets[3], &targets[0], nullptr};
    // The list is handed over sorted. std::less gives a total order over pointers, which the
    // built-in comparison does not promise for unrelated objects.
    std::sort(doomed.begin(), doomed.end(), std::less<>());
    // Taken before the kill, so that any write made by the kill itself would be noticed as well.
    const int writes[4] = {props[0].writes, props[1].writes, props[2].writes, props[3].writes};
    tweens_.KillTargets(doomed);
    Run(8);
    EXPECT_EQ(props[0].writes, writes[0]);
    EXPECT_EQ(props[3].writes, writes[3]) << "a sequence's item is killed by its own target";
    EXPECT_FLOAT_EQ(props[1].value, 1.0f);
    EXPECT_FLOAT_EQ(props[2].value, 1.0f);
    EXPECT_FLOAT_EQ(untargeted.value, 1.0f) << "a tween without a target is never matched";
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    Prop first;
    Prop later;
    Prop created;
    Log log;
    // The handles are declared ahead of the tweens because the callbacks capture them by
    // reference. They are assigned before the first step, which is when the callbacks first read
    // them.
    TweenHandle laterHandle;
    TweenHandle createdHandle;
    TweenHandle self;
    self = tweens_.FromTo(first.Setter(), 0.0f, 1.0f, 0.25f).OnComplete([&] {
        log.push_back("first done");
        self.Kill();         // already ending: harmless
        laterHandle.Kill();  // stepped after this one: must not run this frame
        createdHandle = tweens_.FromTo(created.Setter(), 0.0f, 1.0f, 0.5f)
                            .SetEase(Ease::Linear)
                            .OnComplete([&] { log.push_back("created done"); });
    });
    laterHandle = tweens_.FromTo(later.Setter(), 0.0f, 1.0f, 1.0f).OnUpdate([&] {
        log.push_back("later update");
    });
    Run(1);
    EXPECT_EQ(log, (Log{"first done"}));
    EXPECT_EQ(later.writes, 0);
    EXPECT_EQ(created.writes, 0);  // made during the step: first advances in the next one
    EXPECT_TRUE(createdHandle.IsActive());
    Run(1);
    // One 0.25 s frame of a 0.5 s tween; the frame in which it was created did not count.
    EXPECT_NEAR(created.value, 0.5f, kTol);
    Run(1);
    // Also shows that the killed tween never logged its update and that the first one did not
    // complete twice.
    EXPECT_EQ(log, (Log{"first done", "created done"}));
}

TEST_F(TweenTest, KillingItselfFromUpdateSkipsItsCompletion) {
    Prop p;
    int completes = 0;
    TweenHandle h;
    // The tween lasts a single frame, so its update and completion fall in the same step and the
    // kill arrives between them.
    h = tweens_.FromTo(p.Setter(), 0.0f, 1.0f, 0.25f).OnUpdate([&] { h.Kill(); }).OnComplete([&] {
        ++completes;
    });
    Run(2);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, StaleHandlesDoNotReachTheTweenThatReusesTheirRecord) {
    Prop p;
    Prop q;
    // The handle outlives its tween here on purpose, so that the record can go to another tween
    // while the handle still exists.
    TweenHandle old = tweens_.FromTo(p.Setter(), 0.0f, 1.0f, 0.25f);
    Run(1);
    EXPECT_FALSE(old.IsActive());
    TweenHandle fresh = tweens_.FromTo(q.Setter(), 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(tweens_.PoolSize(), 1u);  // the record was reused
    old.Kill();
    // If this reached the new tween, the delay would hold it back and the write check below would
    // fail.
    old.SetDelay(5.0f);
    EXPECT_TRUE(fresh.IsActive());
    Run(1);
    EXPECT_GT(q.writes, 0);
    // A default-constructed handle refers to no tween; killing or querying it must do nothing and
    // report inactive.
    TweenHandle never;
    never.Kill(true);
    EXPECT_FALSE(never.IsActive());
}

TEST_F(TweenTest, SequenceChainsTweensIntervalsAndCallbacks) {
    Prop x;
    Prop y;
    Log log;
    Sequence seq = tweens_.CreateSequence();
    // Timeline in seconds: x moves over 0 to 1, and the joined y starts along with it and ends at
    // 0.5. The interval fills 1 to 1.5, the callback sits at 1.5, and the second x move runs from
    // 1.5 to 2.5. The inserted tween is placed at 0.25 and its own delay of 1 is added, so it
    // plays from 1.25 to 1.5 without lengthening the sequence.
    seq.Append(tweens_.To(x.Getter(), x.Setter(), 1.0f, 1.0f).SetEase(Ease::Linear))
        .Join(tweens_.To(y.Getter(), y.Setter(), 2.0f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("callback at " + std::to_string(x.value)); })
        // Starts from where the first move ended, read when it starts.
        .Append(tweens_.To(x.Getter(), x.Setter(), 3.0f, 1.0f).SetEase(Ease::Linear))
        .Insert(0.25f, tweens_.FromTo(y.Setter(), 10.0f, 20.0f, 0.25f).SetDelay(1.0f));
    seq.OnComplete([&] { log.push_back("done"); });
    Run(2);  // 0.5
    EXPECT_NEAR(x.value, 0.5f, kTol);
    // The joined tween is shorter and has already reached its end while x is halfway.
    EXPECT_NEAR(y.value, 2.0f, kTol);
    Run(2);  // 1.0
    EXPECT_NEAR(x.value, 1.0f, kTol);
    EXPECT_TRUE(log.empty());
    Run(1);  // 1.25: inserted tween (0.25 + 1 s delay) starts
    EXPECT_NEAR(y.value, 10.0f, kTol);
    Run(1);  // 1.5: callback, then the second move starts from 1
    EXPECT_EQ(log, (Log{"callback at " + std::to_string(1.0f)}));
    EXPECT_NEAR(x.value, 1.0f, kTol);
    EXPECT_NEAR(y.value, 20.0f, kTol);
    Run(2);  // 2.0
    EXPECT_NEAR(x.value, 2.0f, kTol);
    EXPECT_TRUE(seq.IsActive());
    Run(2);  // 2.5: end
    EXPECT_NEAR(x.value, 3.0f, kTol);
    EXPECT_EQ(log.back(), "done");
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(seq.IsActive());
    // Neither the sequence nor its members may remain counted once it has ended.
    EXPECT_EQ(tweens_.ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceLoops) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<Check> checks;  // 0 -> 1 in 0.5 s, 1 -> 0 in 0.5 s, callback at 0.5
        int callbacks;              // at the last check
    };
    // Callbacks fire on forward passes and stay silent on backward ones. Endless restart passes
    // the half-second mark at 0.5, 1.5 and so on up to 5.5, which makes six by 5.75 s, whereas
    // yoyo x2 crosses it forwards at 0.5 and backwards at 1.5 and counts one.
    const Case cases[] = {
        {"restart x2", 2, LoopType::Restart, {{0.25f, 0.5f}, {1.25f, 0.5f}, {2.0f, 0.0f}}, 2},
        {"restart endless", -1, LoopType::Restart, {{5.25f, 0.5f}, {5.75f, 0.5f}}, 6},
        {"yoyo x2", 2, LoopType::Yoyo, {{0.75f, 0.5f}, {1.25f, 0.5f}, {1.75f, 0.5f}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        Prop p;
        int callbacks = 0;
        Sequence seq = tweens.CreateSequence();
        seq.Append(tweens.FromTo(p.Setter(), 0.0f, 1.0f, 0.5f).SetEase(Ease::Linear))
            .AppendCallback([&] { ++callbacks; })
            .Append(tweens.FromTo(p.Setter(), 1.0f, 0.0f, 0.5f).SetEase(Ease::Linear));
        seq.SetLoops(c.loops, c.type);
        float time = 0.0f;
        for (const Check& check : c.checks) {
            while (time < check.time) {
                tweens.Step(0.25f, 0.25f);
                time += 0.25f;
            }
            // In the yoyo row, 1.25 s is a quarter second into the way back, at position 0.75,
            // where the second tween is halfway between 1 and 0.
            EXPECT_NEAR(p.value, check.value, kTol) << "at " << check.time;
        }
        EXPECT_EQ(callbacks, c.callbacks);
    }
}

TEST_F(TweenTest, CompletingAnEndlessSequenceRunsTheRestOfItsLoop) {
    Prop p;
    Log log;
    Sequence seq = tweens_.CreateSequence();
    seq.Append(
           tweens_.FromTo(p.Setter(), 0.0f, 1.0f, 0.5f).OnComplete([&] { log.push_back("up"); }))
        .AppendCallback([&] { log.push_back("top"); })
        .Append(tweens_.FromTo(p.Setter(), 1.0f, 0.0f, 0.5f))
        .InsertCallback(0.25f, [&] { log.push_back("quarter"); });
    seq.SetLoops(-1).OnComplete([&] { log.push_back("done"); });
    Run(5);  // 1.25 s: second loop, after its quarter callback
    // At the shared time 0.5 the member's completion comes before the callback appended behind it.
    // No "done" appears, as finishing one loop does not complete an endless sequence.
    EXPECT_EQ(log, (Log{"quarter", "up", "top", "quarter"}));
    log.clear();
    // Runs just what is left of the current loop, so the quarter callback, already fired in this
    // loop, is not repeated, and then completes.
    seq.Kill(true);
    EXPECT_EQ(log, (Log{"up", "top", "done"}));
    EXPECT_FLOAT_EQ(p.value, 0.0f);
    EXPECT_EQ(tweens_.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillTargetInsideASequence) {
    int doomed = 0;
    Prop kept;
    Prop gone;
    int seqCallbacks = 0;
    Sequence seq = tweens_.CreateSequence();
    seq.Append(tweens_.FromTo(kept.Setter(), 0.0f, 1.0f, 0.5f))
        .Join(tweens_.FromTo(gone.Setter(), 0.0f, 1.0f, 0.5f).SetTarget(&doomed))
        .AppendCallback([&] { ++seqCallbacks; });
    // Halfway through both members, so the doomed one has already written and the snapshot is of a
    // running tween.
    Run(1);
    const int goneWrites = gone.writes;
    tweens_.KillTarget(&doomed);
    Run(2);
    EXPECT_EQ(gone.writes, goneWrites);
    EXPECT_FLOAT_EQ(kept.value, 1.0f);
    // Losing a member does not end the sequence; its callback still fires at 0.5 s.
    EXPECT_EQ(seqCallbacks, 1);

    Sequence owned = tweens_.CreateSequence();
    owned.Append(tweens_.FromTo(kept.Setter(), 1.0f, 0.0f, 0.5f)).AppendCallback([&] {
        ++seqCallbacks;
    });
    // Here the target belongs to the sequence and not to its member, so the kill must take the
    // member and the pending callback along.
    owned.SetTarget(&doomed);
    Run(1);
    const int keptWrites = kept.writes;
    tweens_.KillTarget(&doomed);
    Run(4);
    EXPECT_EQ(kept.writes, keptWrites);  // members die with their sequence
    // Still 1 from the first sequence; the callback of the second must not have run.
    EXPECT_EQ(seqCallbacks, 1);
    EXPECT_EQ(tweens_.ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceRefusesItemsOnceStartedAndMembersElsewhere) {
    Prop p;
    Sequence seq = tweens_.CreateSequence();
    TweenHandle member = tweens_.FromTo(p.Setter(), 0.0f, 1.0f, 0.5f);
    seq.Append(member);
    Sequence other = tweens_.CreateSequence();
    other.Append(member);  // already placed: refused
    other.Append(seq);     // nested sequences: refused
    int late = 0;
    Run(1);
    // The sequence has been stepped once, so its contents are fixed and this callback is dropped
    // without being run.
    seq.AppendCallback([&] { ++late; });
    Run(4);
    EXPECT_EQ(late, 0);
    // The refused second placement must leave the member working in the sequence that holds it.
    EXPECT_FLOAT_EQ(p.value, 1.0f);
    EXPECT_EQ(tweens_.ActiveCount(), 0u);  // the empty sequence completed at once
}

TEST_F(TweenTest, PooledRecordsMakeSteadyFramesAllocationFree) {
    // Sized once and not resized afterwards, because the lambdas below hold references to the
    // elements.
    std::vector<Prop> props(60);
    std::vector<Vec2> points(20);
    int callbacks = 0;
    // Mixes tweens that finish, endless yoyo tweens and a looping sequence with a callback, so
    // both the recycling and the looping paths run during the measurement.
    auto startRound = [&] {
        for (Prop& p : props) {
            tweens_.To(p.Getter(), p.Setter(), 1.0f, 0.5f).OnComplete([&callbacks] {
                ++callbacks;
            });
        }
        for (Vec2& v : points) {
            tweens_.To([&v] { return v; }, [&v](Vec2 n) { v = n; }, Vec2{1.0f, 2.0f}, 0.75f)
                .SetLoops(-1, LoopType::Yoyo);
        }
        Sequence seq = tweens_.CreateSequence();
        seq.Append(tweens_.FromTo(props[0].Setter(), 0.0f, 1.0f, 0.25f))
            .AppendInterval(0.25f)
            .AppendCallback([&callbacks] { ++callbacks; })
            .SetLoops(-1);
    };
    // A warm-up round: the pool grows here, and KillAll then frees the records for the second
    // round.
    startRound();
    Run(4);
    tweens_.KillAll();
    const std::size_t pool = tweens_.PoolSize();
    startRound();  // reuses the pooled records
    // Opened after the second round has been set up, so the count covers stepping and not the
    // creation of tweens.
    const wumble::test::AllocationScope measured;
    Run(40);  // tweens complete and are recycled, endless ones keep looping
    // Read before the assertions, whose own work should not be counted.
    const std::size_t allocations = measured.Count();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(tweens_.PoolSize(), pool);
    // The finite tweens account for 60 completions in each of the two rounds, 120 in all, so going
    // above that takes callbacks from the looping sequence too.
    EXPECT_GT(callbacks, 120);
}

}  // namespace
}  // namespace engine
