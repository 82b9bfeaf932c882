/*
 * Checks the engine's basic services: local time texts, seeded random numbers, frame time and the
 * queue of tasks for the main thread. The clock tests inject a manual source, so their results
 * depend on neither the machine's time nor its zone. The frame time test works on a shared
 * instance and resets it before and after use. The queue test fills the queue from a worker thread
 * and drains it on the test's own thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"

namespace engine {
namespace {

// An instant in UTC, the offset from UTC in seconds that the clock's source reports, and the local
// text both give.
struct LocalTextCase {
    std::int64_t utcMs;
    std::int32_t offsetSeconds;
    const char* text;
};

TEST(Clock, LocalTextRoundTripsToTheSecond) {
    const LocalTextCase cases[] = {
        {0, 0, "1970-01-01 00:00:00"},
        {1766448000000, 8 * 3600, "2025-12-23 08:00:00"},
        {1766448000999, -5 * 3600, "2025-12-22 19:00:00"},  // milliseconds do not round up
        {951782400000, 0, "2000-02-29 00:00:00"},           // leap day
        {4102444799000, 0, "2099-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        // The offset belongs to the source, so each case needs a clock of its own.
        Clock clock(std::make_unique<ManualClockSource>(c.utcMs, c.offsetSeconds));
        EXPECT_EQ(clock.FormatLocal(c.utcMs), c.text);
        const auto back = clock.ParseLocal(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        // The text has no milliseconds, so reading it back gives the whole second: 1766448000999
        // returns as 1766448000000.
        EXPECT_EQ(*back, c.utcMs / 1000 * 1000) << c.text;
    }
}

// The texts cover missing parts, wrong separators, a month and an hour out of range, a letter
// among the digits and a trailing space.
TEST(Clock, RejectsMalformedLocalText) {
    Clock clock(std::make_unique<ManualClockSource>(0));
    for (const char* bad :
         {"", "2025-12-23", "2025-12-23 08:00", "2025/12/23 08:00:00", "2025-13-01 00:00:00",
          "2025-12-23 24:00:00", "2025-12-23 08:00:0x", "2025-12-23 08:00:00 "}) {
        EXPECT_FALSE(clock.ParseLocal(bad).has_value()) << bad;
    }
}

TEST(Clock, ManualSourceMovesOnlyWhenTold) {
    Clock clock(std::make_unique<ManualClockSource>(1000, 3600));
    EXPECT_EQ(clock.NowUtcMilliseconds(), 1000);
    // 1000 ms plus an offset of 3600 s is 01:00:01 on 1 January 1970.
    EXPECT_EQ(clock.NowLocal().hour, 1);
    EXPECT_EQ(clock.TimeZoneName(), "+01:00");
    EXPECT_EQ(clock.NowLocal().dayOfWeek, 4);  // a Thursday
    EXPECT_EQ(clock.FormatLocalDate(86400000LL * 3), "1970-01-04");
}

// Both generators must be drawn in the same order, Range and then Value, or their sequences part.
// Range leaves out its upper bound, so 3 to 8 gives the five values 3 to 7.
TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random a(42);
    Random b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int va = a.Range(3, 8);
        EXPECT_EQ(va, b.Range(3, 8));
        EXPECT_GE(va, 3);
        EXPECT_LT(va, 8);
        seen.insert(va);
        const float f = a.Value();
        EXPECT_EQ(f, b.Value());
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 5u) << "every value of a small range is drawn";
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);
    Random c(43);
    EXPECT_NE(Random(42).Next(), c.Next());
}

TEST(Time, ScaledAndUnscaledTimeAdvanceSeparately) {
    Time& t = Time::Instance();
    // The instance is shared by the process, so frames of earlier tests must not count here.
    t.Reset();
    t.BeginFrame(0.5f, 0.5);
    t.timeScale(0.0f);
    t.BeginFrame(0.5f, 1.0);
    t.timeScale(2.0f);
    t.BeginFrame(0.25f, 1.25);
    // Scaled time is 0.5 * 1 + 0.5 * 0 + 0.25 * 2 = 1.0, while unscaled time is the plain sum
    // 1.25.
    EXPECT_DOUBLE_EQ(t.time(), 1.0);
    EXPECT_DOUBLE_EQ(t.unscaledTime(), 1.25);
    EXPECT_FLOAT_EQ(t.deltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(t.realtimeSinceStartup(), 1.25);
    EXPECT_EQ(t.frameCount(), 3);
    t.Reset();
}

TEST(MainQueue, RunsPostsFromOtherThreadsInOrderAndDefersReposts) {
    MainQueue queue;
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            queue.Post([&order, i] { order.push_back(i); });
        }
    });
    // Joined before draining, so all hundred posts are queued and nothing else touches the vector.
    worker.join();
    // This is task 101. It posts another one while the drain runs, and that one must not be
    // counted or run until the next drain.
    queue.Post([&] { queue.Post([&order] { order.push_back(-1); }); });
    EXPECT_EQ(queue.Drain(), 101u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_FALSE(queue.Empty()) << "a task posted while draining waits for the next drain";
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order.back(), -1);
}

}  // namespace
}  // namespace engine
