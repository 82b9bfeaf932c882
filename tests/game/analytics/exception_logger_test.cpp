// Exceptions reach the Android side only while an ExceptionLogger lives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/scene.hpp"
#include "game/analytics/exception_logger.hpp"
#include "tests/game/analytics/analytics_fixture.hpp"

namespace wumble {
namespace {

using ::testing::ElementsAre;
using Call = platform::FakeAndroidSide::Call;

// Follows an exception report from LogException through the main queue to an onExceptionLog call
// on the fake Android side. The fixture adds a scene of its own for the logger component, and the
// tests move a report along by draining the queue by hand. The queue is a shared singleton, so it
// is drained before and after a test, and the scene goes before the last drain so that leftover
// reports find no logger.
class ExceptionLoggerTest : public AnalyticsTest {
  protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        engine::MainQueue::Instance().Drain();
    }
    void TearDown() override {
        scene.reset();
        engine::MainQueue::Instance().Drain();
        // The base goes last, since it frees the fake side that a drained report might still call.
        AnalyticsTest::TearDown();
    }
    ExceptionLogger& CreateLogger() {
        return scene->CreateObject("ExceptionLogger").AddComponent<ExceptionLogger>();
    }
    std::vector<Call> Reports() const {
        std::vector<Call> out;
        for (const Call& call : android->calls) {
            // Filtering by name keeps other calls on the fake side out of the counts.
            if (call.name == "onExceptionLog") {
                out.push_back(call);
            }
        }
        return out;
    }

    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
};

TEST_F(ExceptionLoggerTest, ReportsArePostedAndReachTheAndroidSide) {
    CreateLogger();
    engine::log::Capture capture;
    ExceptionLogger::LogException("std::out_of_range: slot 31", "at Board::Drop");
    EXPECT_TRUE(Reports().empty()) << "delivered on the next drain, not inside the call";
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "std::out_of_range: slot 31"));
    engine::MainQueue::Instance().Drain();
    EXPECT_THAT(Reports(), ElementsAre(Call{"onExceptionLog",
                                            {"std::out_of_range: slot 31", "at Board::Drop"}}));
}

TEST_F(ExceptionLoggerTest, OnlyTheExceptionKindIsForwarded) {
    ExceptionLogger& logger = CreateLogger();
    for (LogType type : {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log}) {
        logger.HandleLog("message", "trace", type);
    }
    EXPECT_TRUE(Reports().empty());
    // No drain follows: HandleLog forwards at once when called directly, while LogException goes
    // through the queue.
    logger.HandleLog("boom", "trace", LogType::Exception);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(ExceptionLoggerTest, NothingIsForwardedWithoutALivingLogger) {
    // Never created.
    ExceptionLogger::LogException("early");
    engine::MainQueue::Instance().Drain();
    EXPECT_TRUE(Reports().empty());

    // Destroyed between the report and the drain.
    ExceptionLogger& logger = CreateLogger();
    EXPECT_EQ(ExceptionLogger::Listening(), &logger);
    ExceptionLogger::LogException("late");
    engine::Destroy(logger.gameObject());
    // Flushed before the drain, so the report runs with no logger listening, although one was
    // alive when it was posted.
    scene->FlushDestroyed();
    EXPECT_EQ(ExceptionLogger::Listening(), nullptr);
    engine::MainQueue::Instance().Drain();
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ExceptionLoggerTest, AWorkerThreadMayReport) {
    CreateLogger();
    std::thread worker([] { ExceptionLogger::LogException("from worker", "worker trace"); });
    // Once the worker has ended its report is posted, so the empty list below shows that the
    // worker did not deliver it itself.
    worker.join();
    EXPECT_TRUE(Reports().empty());
    engine::MainQueue::Instance().Drain();
    EXPECT_THAT(Reports(), ElementsAre(Call{"onExceptionLog", {"from worker", "worker trace"}}));
}

}  // namespace
}  // namespace wumble
