// One frame of the animation phases with a typical screen's load: 100 running tweens and 25
// waiting routines. The "allocations" counter counts heap allocations made by the measured
// frames (the program links the counting allocator); it must stay 0.

#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each round crosses three kinds of wait: half a second, a condition and a single frame. The
// condition reads the counter through the pointer, so the int must outlive the routine.
engine::Routine Blink(const int* counter) {
    for (;;) {
        co_await engine::WaitForSeconds(0.5f);
        co_await engine::WaitUntil([counter] { return *counter % 7 == 0; });
        co_await engine::NextFrame();
    }
}

engine::Routine Poll() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(1.0f);
        co_await engine::WaitForEndOfFrame();
    }
}

// Holds the animated values, with 70 + 20 + 10 tweens and 20 + 5 routines set up around them. The
// tweens keep references to vector elements and Blink a pointer to `frames`, so the vectors must
// not be resized and a Screen must not be moved or copied. The values are declared before the two
// runners, so they are destroyed after them.
struct Screen {
    std::vector<float> alphas = std::vector<float>(70, 0.0f);
    std::vector<engine::Vec2> positions = std::vector<engine::Vec2>(20);
    std::vector<float> scales = std::vector<float>(10, 1.0f);
    int frames = 0;
    engine::TweenManager tweens;
    engine::RoutineRunner routines;

    Screen() {
        for (float& a : alphas) {
            tweens.To([&a] { return a; }, [&a](float v) { a = v; }, 1.0f, 0.6f)
                .SetEase(engine::Ease::InOutQuad)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetTarget(&a);
        }
        for (engine::Vec2& p : positions) {
            tweens
                .To([&p] { return p; }, [&p](engine::Vec2 v) { p = v; }, engine::Vec2{16.0f, -8.0f},
                    2.0f)
                .SetEase(engine::Ease::OutCubic)
                .SetLoops(-1, engine::LoopType::Restart)
                .SetUpdate(true);
        }
        // Two bounce sequences of five scale tweens each.
        for (int s = 0; s < 2; ++s) {
            engine::Sequence seq = tweens.CreateSequence();
            for (int i = 0; i < 5; ++i) {
                // s * 5 + i gives each tween its own element: sequence 0 takes 0 to 4, sequence 1
                // takes 5 to 9.
                float& scale = scales[static_cast<std::size_t>(s * 5 + i)];
                seq.Append(tweens.To([&scale] { return scale; }, [&scale](float v) { scale = v; },
                                     i % 2 == 0 ? 1.12f : 1.0f, 0.15f));
            }
            // The callback raises the same counter that Frame raises, so the count can pass a
            // multiple of 7 between two routine steps; Blink then waits for a later one.
            seq.AppendInterval(0.5f).AppendCallback([this] { ++frames; });
            seq.SetLoops(-1);
        }
        for (int i = 0; i < 20; ++i) {
            routines.Start(Blink(&frames));
        }
        for (int i = 0; i < 5; ++i) {
            routines.Start(Poll());
        }
    }

    void Frame() {
        auto& time = engine::Time::Instance();
        // The clock must move first, because the tween step below reads its two deltas. It goes
        // forward by a fixed kFrame, not by measured time.
        time.BeginFrame(kFrame, time.realtimeSinceStartup() + static_cast<double>(kFrame));
        ++frames;
        routines.Step();
        tweens.Step(time.deltaTime(), time.unscaledDeltaTime());
        routines.StepEndOfFrame();
    }
};

void BM_AnimationFrame(benchmark::State& state) {
    engine::Time::Instance().Reset();
    Screen screen;
    // 120 frames of 1/60 s are about 2 s, longer than the 0.6 s fades, the 1.25 s sequences (5 ×
    // 0.15 + 0.5) and the routines' timed waits. This keeps first-time allocations out of the
    // measurement.
    for (int i = 0; i < 120; ++i) {
        screen.Frame();  // past the first loops and waits
    }
    std::size_t frames = 0;
    const wumble::test::AllocationScope measured;
    for (auto _ : state) {
        screen.Frame();
        ++frames;
    }
    // Read before the counters are written, since adding them can allocate too.
    const std::size_t allocations = measured.Count();
    benchmark::DoNotOptimize(screen.alphas.data());
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["allocations_per_frame"] =
        frames == 0 ? 0.0 : static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["tweens"] = static_cast<double>(screen.tweens.ActiveCount());
    state.counters["routines"] = static_cast<double>(screen.routines.Count());
}
BENCHMARK(BM_AnimationFrame);

// Short tweens finishing and being replaced every frame: pooled records are reused.
void BM_TweenChurn(benchmark::State& state) {
    engine::TweenManager tweens;
    std::vector<float> values(100, 0.0f);
    // Aims at the far end of the value, so that there is a distance to cover, and lasts 1 to 5
    // frames by index: i = 7 gives 3.
    auto start = [&](std::size_t i) {
        float& v = values[i];
        tweens.To([&v] { return v; }, [&v](float x) { v = x; }, v > 0.5f ? 0.0f : 1.0f,
                  kFrame * static_cast<float>(1 + i % 5));
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        start(i);
    }
    std::size_t next = 0;
    auto frame = [&] {
        tweens.Step(kFrame, kFrame);
        // Tops the count back up to 100. Indexes are taken in turn, wrapping after 99, and are not
        // matched to the tweens that ended.
        while (tweens.ActiveCount() < values.size()) {
            start(next++ % values.size());
        }
    };
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    const wumble::test::AllocationScope measured;
    for (auto _ : state) {
        frame();
    }
    const std::size_t allocations = measured.Count();
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["pool"] = static_cast<double>(tweens.PoolSize());
}
BENCHMARK(BM_TweenChurn);

}  // namespace

BENCHMARK_MAIN();
