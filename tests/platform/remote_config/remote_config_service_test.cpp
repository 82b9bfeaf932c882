// The service's values: defaults, activation of a fetch, typed reads and their fall-back, and
// the double's scripted outcomes.
#include "platform/remote_config/remote_config_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "platform/remote_config/fake_remote_config.hpp"

namespace platform {
namespace {

// The double is scripted through SetRemote and its public members before a fetch. What it brings
// then passes through the fetch, the main queue and Activate before the typed reads see it.
class RemoteConfigServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::MainQueue::Instance().Drain(); }
    // Fetches and activates what the double brings.
    FetchCompletion FetchAndActivate() {
        std::optional<FetchCompletion> ended;
        service.Fetch(std::chrono::seconds(0), [&](FetchCompletion c) { ended = c; });
        EXPECT_FALSE(ended.has_value()) << "a continuation ran inside the call";
        // One drain is enough with the double, since its continuation is already queued when Fetch
        // returns. The desktop service's tests have to wait in a loop instead.
        engine::MainQueue::Instance().Drain();
        EXPECT_TRUE(ended.has_value());
        service.Activate();
        return ended.value_or(FetchCompletion::Cancelled);
    }

    // Built anew for each test, so the values, the scripted outcome and the count of fetches start
    // fresh.
    FakeRemoteConfig service;
};

TEST_F(RemoteConfigServiceTest, AKeyReadsItsActiveValueElseItsDefaultElseTheEmptyValue) {
    // Four keys cover the combinations: a has only a default, b has a default and a remote value,
    // c has only a remote value, and d is set nowhere.
    service.SetDefaults({{"a", "1"}, {"b", "2"}});
    service.SetRemote("b", "20");
    service.SetRemote("c", "30", ValueSource::File);
    // Fetched values stay inactive until Activate.
    std::optional<FetchCompletion> ended;
    // The fetch is written out here because FetchAndActivate would activate at once, and the test
    // has to read b between the two steps: it is still 2 then and becomes 20 afterwards.
    service.Fetch(std::chrono::seconds(0), [&](FetchCompletion c) { ended = c; });
    engine::MainQueue::Instance().Drain();
    ASSERT_EQ(ended, FetchCompletion::Completed);
    EXPECT_EQ(service.GetValue("b").text, "2");
    EXPECT_TRUE(service.Activate());
    // Activate answers whether it had newly fetched values to bring in. The first call used them
    // up, so the second has none.
    EXPECT_FALSE(service.Activate()) << "nothing new since";

    struct Case {
        const char* key;
        const char* text;
        ValueSource source;
    };
    const Case cases[] = {{"a", "1", ValueSource::Default},
                          {"b", "20", ValueSource::Server},
                          {"c", "30", ValueSource::File},
                          {"d", "", ValueSource::Static}};
    for (const Case& c : cases) {
        const RemoteValue value = service.GetValue(c.key);
        EXPECT_EQ(value.text, c.text) << c.key;
        EXPECT_EQ(value.source, c.source) << c.key;
    }
}

TEST_F(RemoteConfigServiceTest, AFailedFetchBringsNothingAndKeepsTheActiveValues) {
    service.SetDefaults({{"a", "1"}});
    service.SetRemote("a", "2");
    ASSERT_EQ(FetchAndActivate(), FetchCompletion::Completed);
    // The new value 3 is waiting in the double, but the fetch is scripted to fail. The Activate
    // that follows must not let it through, so a stays at 2 from the first fetch.
    service.SetRemote("a", "3");
    service.completion = FetchCompletion::Failed;
    service.info.lastFetchStatus = LastFetchStatus::Failure;
    service.info.lastFetchFailureReason = FetchFailureReason::Throttled;
    EXPECT_EQ(FetchAndActivate(), FetchCompletion::Failed);
    EXPECT_EQ(service.GetString("a"), "2");
    EXPECT_EQ(service.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // A failed fetch is counted as well: one completed and one failed make two.
    EXPECT_EQ(service.fetches, 2);
}

// A value of the wrong type is logged and the key's default is read instead; a default of the
// wrong type too gives the empty value.
TEST_F(RemoteConfigServiceTest, AValueOfTheWrongTypeIsLoggedAndItsDefaultIsRead) {
    // Each remote value below fails for its type, so the default decides. For count, "seven" is no
    // integer and the default 7 is read; for broken, "y" and the default "x" both fail and the
    // result is 0.
    service.SetDefaults({{"count", "7"}, {"flag", "true"}, {"ratio", "0.5"}, {"broken", "x"}});
    service.SetRemote("count", "seven");
    service.SetRemote("flag", "perhaps");
    service.SetRemote("ratio", "{}");
    service.SetRemote("broken", "y");
    // The spaces around the number are ignored, so this value reads as 42 and logs nothing.
    service.SetRemote("good", " 42 ");
    ASSERT_EQ(FetchAndActivate(), FetchCompletion::Completed);

    engine::log::Capture log;
    EXPECT_EQ(service.GetLong("count"), 7);
    EXPECT_TRUE(service.GetBool("flag"));
    EXPECT_EQ(service.GetDouble("ratio"), 0.5);
    EXPECT_EQ(service.GetLong("broken"), 0);
    EXPECT_EQ(service.GetLong("good"), 42);
    EXPECT_EQ(service.GetLong("absent"), 0);
    // One warning each for count, flag, ratio and broken. The unreadable default of broken adds no
    // second one, and a key that is absent is not a type error.
    EXPECT_EQ(log.Count(engine::log::Level::Warn), 4u);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warn, "Remote value count is not an integer"));
}

TEST(RemoteValueTexts, ReadAsTheirTypesOrNotAtAll) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> integer;
        std::optional<bool> flag;
        std::optional<double> number;
    };
    // The three readers differ on purpose-built rows. "+5" is an integer but not a number, and 42
    // is no flag although 1 and 0 are. 9223372036854775808 is one more than a signed 64-bit
    // integer can hold, so only the double reads it. The words nan and inf are refused, and flag
    // words may be in capitals.
    const Case cases[] = {
        {"42", 42, std::nullopt, 42.0},
        {" -3 ", -3, std::nullopt, -3.0},
        {"+5", 5, std::nullopt, std::nullopt},
        {"1", 1, true, 1.0},
        {"0", 0, false, 0.0},
        {"TRUE", std::nullopt, true, std::nullopt},
        {"off", std::nullopt, false, std::nullopt},
        {"1.5", std::nullopt, std::nullopt, 1.5},
        {"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808.0},
        {"12abc", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoteConfigService::ReadLong(c.text), c.integer) << c.text;
        EXPECT_EQ(RemoteConfigService::ReadBool(c.text), c.flag) << c.text;
        EXPECT_EQ(RemoteConfigService::ReadDouble(c.text), c.number) << c.text;
    }
}

TEST_F(RemoteConfigServiceTest, TheDependencyCheckAnswersOnTheMainQueue) {
    service.dependencyStatus = DependencyStatus::UnavailableOther;
    std::optional<DependencyStatus> status;
    service.CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
    // The status is already known to the double, yet it must not be handed over inside the call;
    // it arrives with the drain on the next line.
    EXPECT_FALSE(status.has_value());
    engine::MainQueue::Instance().Drain();
    EXPECT_EQ(status, DependencyStatus::UnavailableOther);
}

}  // namespace
}  // namespace platform
