// The remote configuration as the game reads it: the start-up's steps and log lines for every
// fetch outcome, activation before the completed event, the strategy text, the typed records and
// their fall-backs, the rating gate, the card groups and the bonus configuration.
#include "game/config/remote_config_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_request.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "platform/remote_config/fake_remote_config.hpp"
#include "tests/game/config/config_fixture.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/main_queue_wait.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble {
namespace {

using engine::log::Level;
using platform::FetchCompletion;
using platform::FetchFailureReason;
using platform::LastFetchStatus;

// Notes, when "RemoteConfigInitCompleted" is raised, what the game reads at that moment.
struct InitListener {
    // OnInit dereferences this, so Start() sets it before the manager's start can raise the event.
    RemoteConfigManager* manager = nullptr;
    int raised = 0;
    std::string intervalsSeen;
    std::string strategySeen;
    void OnInit(void* /*sender*/, const EventArgs* /*args*/) {
        // Reads the values inside the handler: if activation came after the event, the old texts
        // would be noted here. The strategy is read through the service locator, which also shows
        // that the manager is registered by then.
        ++raised;
        intervalsSeen = manager->GetStringValue(RemoteConfigManager::kIntervalAdExperience);
        strategySeen = Service<RemoteConfig>::Get().adUnitStrategy();
    }
};

class RemoteConfigManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The bonus request goes nowhere.
        testing::UseUnreachableServer();
        // Delivers what earlier tests left on the shared main queue, so that it cannot run in the
        // middle of this one.
        engine::MainQueue::Instance().Drain();
        // The app version is global state. The gate test changes it and TearDown puts it back.
        previousVersion_ = AppVersionName();
    }
    void TearDown() override {
        // The scene goes first, so the manager is already destroyed when the net settings change
        // and the queue is drained.
        scene_.reset();
        testing::RestoreNetSettings();
        SetAppVersionName(previousVersion_);
    }

    // The manager on a persistent object with the double as its service, started, and every
    // continuation of the double delivered.
    RemoteConfigManager& Start() {
        auto fake = std::make_unique<platform::FakeRemoteConfig>();
        // The manager takes ownership of the double below. This raw pointer stays usable only
        // while that manager lives, and the next Start() replaces it.
        service = fake.get();
        // Scripts the double before the manager gets it, so the start-up already meets the chosen
        // outcome.
        configure(*service);
        engine::GameObject& object = scene_->CreateObject("RemoteConfigManager");
        RemoteConfigManager& manager = object.AddComponent<RemoteConfigManager>();
        manager.SetService(std::move(fake));
        listener.manager = &manager;
        scene_->RunStarts();
        // A continuation may queue another one while it runs; the second pass delivers those.
        engine::MainQueue::Instance().Drain();
        engine::MainQueue::Instance().Drain();
        return manager;
    }

    test::GameWorld world_;
    // Optional so that a test with several cases can emplace a fresh scene, which destroys the
    // previous case's manager.
    std::optional<engine::Scene> scene_{std::in_place};
    // Does nothing by default. A test replaces it before Start(), which runs it once on each new
    // double.
    std::function<void(platform::FakeRemoteConfig&)> configure = [](auto&) {};
    platform::FakeRemoteConfig* service = nullptr;
    InitListener listener;
    // Declared after the listener, so the connection is destroyed before the object its handler is
    // bound to.
    EventConnection init_ =
        EventManager::Instance().Connect(EventDefine::RemoteConfigInitCompleted,
                                         EventHandler::Bind<&InitListener::OnInit>(listener));
    std::string previousVersion_;
};

// The lines a fetch leaves, as the manager writes them, for each way a fetch can end.
TEST_F(RemoteConfigManagerTest, EveryFetchOutcomeLeavesItsLogLinesAndOnlyACompletionIsRaised) {
    // One way for a fetch to end: what the double reports, the starts of the log lines expected in
    // this order, and whether the event is raised and the remote values take effect.
    struct Case {
        const char* name;
        FetchCompletion completion;
        LastFetchStatus status;
        FetchFailureReason reason;
        std::vector<std::string> lines;
        bool raised;
        bool activated;
    };
    const Case cases[] = {
        {"completed",
         FetchCompletion::Completed,
         LastFetchStatus::Success,
         FetchFailureReason::Invalid,
         {"Fetch completed successfully!", "Remote data loaded and ready (last fetch time",
          "CONFIG_AD_UNIT_STRATEGY: "},
         true,
         true},
        {"failed",
         FetchCompletion::Failed,
         LastFetchStatus::Failure,
         FetchFailureReason::Error,
         {"Fetch encountered an error.", "Fetch failed for unknown reason"},
         false,
         false},
        {"throttled",
         FetchCompletion::Failed,
         LastFetchStatus::Failure,
         FetchFailureReason::Throttled,
         {"Fetch encountered an error.", "Fetch throttled until 2026-"},
         false,
         false},
        {"cancelled",
         FetchCompletion::Cancelled,
         LastFetchStatus::Pending,
         FetchFailureReason::Invalid,
         {"Fetch canceled.", "Latest Fetch call still pending."},
         false,
         false},
    };
    for (const Case& c : cases) {
        scene_.emplace();
        // Clears the count of the previous case, since each case expects exactly 0 or 1.
        listener = {};
        configure = [&c](platform::FakeRemoteConfig& fake) {
            fake.completion = c.completion;
            fake.info.lastFetchStatus = c.status;
            fake.info.lastFetchFailureReason = c.reason;
            fake.info.fetchTimeMs = test::kTestStartUtcMs;
            fake.info.throttledEndTimeMs = test::kTestStartUtcMs + 60000;
            // Differs from the default "1", so the value read later tells whether the fetched
            // values were activated.
            fake.SetRemote("CONFIG_LITTLE_CASH", "0");
        };
        engine::log::Capture log;
        RemoteConfigManager& manager = Start();
        std::vector<std::string> written;
        for (const auto& entry : log.Entries()) {
            written.push_back(entry.message);
        }
        // Gives the position of the first message that starts with the text, or -1 when there is
        // none.
        const auto at = [&](const std::string& start) {
            for (std::size_t i = 0; i < written.size(); ++i) {
                if (written[i].starts_with(start)) {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        EXPECT_LT(at("Fetching data..."), at("RemoteConfig configured and ready!")) << c.name;
        int previous = at("RemoteConfig configured and ready!");
        for (const std::string& line : c.lines) {
            const int index = at(line);
            // Each line must come after the one before it. A missing line has index -1, which is
            // not greater than the previous position, so it fails here too.
            EXPECT_GT(index, previous) << c.name << ": " << line;
            previous = index;
        }
        EXPECT_EQ(listener.raised, c.raised ? 1 : 0) << c.name;
        // Only the completed fetch yields the remote "0". After a failed, throttled or cancelled
        // one the default "1" stays, although the double holds the remote value.
        EXPECT_EQ(manager.GetStringValue("CONFIG_LITTLE_CASH"), c.activated ? "0" : "1") << c.name;
        EXPECT_TRUE(manager.isFirebaseInitialized()) << c.name;
        // A single fetch whatever the outcome: a failure does not lead to another attempt during
        // start-up.
        EXPECT_EQ(service->fetches, 1) << c.name;
    }
}

TEST_F(RemoteConfigManagerTest, FetchedValuesAreActiveWhenTheCompletionIsRaised) {
    const std::string strategy = R"([{"strategy_name":"remote","max_unit_id":{}}])";
    configure = [&](platform::FakeRemoteConfig& fake) {
        fake.SetRemote("kIntervalAdExperience", R"({"intervalC":9,"intervalB":8,"intervalA":7})");
        fake.SetRemote("CONFIG_AD_UNIT_STRATEGY", strategy);
    };
    RemoteConfigManager& manager = Start();
    ASSERT_EQ(listener.raised, 1);
    // Noted inside the handler, so this proves the order and not just the final state.
    EXPECT_EQ(listener.intervalsSeen, R"({"intervalC":9,"intervalB":8,"intervalA":7})");
    EXPECT_EQ(listener.strategySeen, strategy);
    const auto intervals = Service<RemoteConfig>::Get().adIntervalData();
    ASSERT_TRUE(intervals.has_value());
    EXPECT_EQ(intervals->intervalC, 9);
    EXPECT_EQ(intervals->intervalA, 7);
    // Compares addresses: the service hands out the manager's own text by reference, not a copy of
    // it.
    EXPECT_EQ(&Service<RemoteConfig>::Get().adUnitStrategy(), &manager.adUnitStrategy());
    const auto shown = manager.Lookup(RemoteConfigManager::CONFIG_AD_UNIT_STRATEGY);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->text, strategy);
    EXPECT_EQ(shown->source, platform::ValueSource::Server);
}

TEST_F(RemoteConfigManagerTest, ABlankRemoteStrategyLeavesTheBuiltInTextInForce) {
    // A text of nothing but white space counts as no strategy. Lookup must then name the default
    // as the source even though the service does hold a remote value.
    for (const char* text : {"", "   ", "\t\n"}) {
        scene_.emplace();
        configure = [text](platform::FakeRemoteConfig& fake) {
            fake.SetRemote("CONFIG_AD_UNIT_STRATEGY", text);
        };
        RemoteConfigManager& manager = Start();
        EXPECT_EQ(manager.adUnitStrategy(), BuiltInAdUnitStrategy()) << '"' << text << '"';
        const auto shown = manager.Lookup(RemoteConfigManager::CONFIG_AD_UNIT_STRATEGY);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->text, BuiltInAdUnitStrategy()) << '"' << text << '"';
        EXPECT_EQ(shown->source, platform::ValueSource::Default) << '"' << text << '"';
    }
}

TEST_F(RemoteConfigManagerTest, WithoutItsDependenciesTheServiceIsNeitherConfiguredNorFetched) {
    configure = [](platform::FakeRemoteConfig& fake) {
        fake.dependencyStatus = platform::DependencyStatus::UnavailableOther;
        // Present but out of reach: the checks below would see "0" if the service were used
        // despite the failed dependency check.
        fake.SetRemote("CONFIG_LITTLE_CASH", "0");
    };
    engine::log::Capture log;
    RemoteConfigManager& manager = Start();
    EXPECT_TRUE(log.Contains(Level::Error,
                             "Could not resolve all Firebase dependencies: UnavailableOther"));
    EXPECT_EQ(service->fetches, 0);
    EXPECT_FALSE(manager.isFirebaseInitialized());
    // The status is given as a number; UnavailableOther is 7.
    EXPECT_EQ(manager.dependencyStatus(), 7);
    // The defaults are handed over when the service is configured. That step did not happen, so
    // the key reads as empty and 0 instead of its default 1.
    EXPECT_EQ(manager.GetStringValue("CONFIG_LITTLE_CASH"), "");
    EXPECT_EQ(manager.GetLongValue("CONFIG_LITTLE_CASH"), 0);
    EXPECT_FALSE(manager.adIntervalData().has_value());
    EXPECT_FALSE(manager.shouldShowEvaluateDialog());
    EXPECT_FALSE(manager.redeemPageData().has_value());
    // The built-in strategy and the feedback address do not depend on the service, so they are
    // available even here.
    EXPECT_EQ(manager.adUnitStrategy(), BuiltInAdUnitStrategy());
    EXPECT_EQ(manager.feedbackMail(), RemoteConfigManager::kFeedbackMail);
}

// A remote value of the wrong type is logged and the built-in value is read in its place.
TEST_F(RemoteConfigManagerTest, RemoteIntervalsOfTheWrongKindFallBackToTheDefaults) {
    struct Case {
        std::optional<std::string> remote;  // none: not fetched
        AdIntervalBean expected;
        bool warned;
    };
    // Expected values stand in the order C, B, A. The fallback works field by field: "soon" and
    // 2.5 are not whole numbers and give 180 and 30, while the 50 between them is kept. A field
    // that is merely absent takes its default without a warning, and a text that is not a JSON
    // object gives all three defaults with one.
    const Case cases[] = {
        {std::nullopt, {180, 60, 30}, false},
        {R"({"intervalC":100,"intervalB":50,"intervalA":20})", {100, 50, 20}, false},
        {R"({"intervalA":20})", {180, 60, 20}, false},
        {R"({"intervalC":"soon","intervalB":50,"intervalA":2.5})", {180, 50, 30}, true},
        {"not json", {180, 60, 30}, true},
        {"[1,2,3]", {180, 60, 30}, true},
    };
    for (const Case& c : cases) {
        scene_.emplace();
        configure = [&c](platform::FakeRemoteConfig& fake) {
            if (c.remote) {
                fake.SetRemote("kIntervalAdExperience", *c.remote);
            }
        };
        RemoteConfigManager& manager = Start();
        // Opened after Start(), so only a warning caused by the read below is counted.
        engine::log::Capture log;
        const auto intervals = manager.adIntervalData();
        const std::string name = c.remote.value_or("(default)");
        ASSERT_TRUE(intervals.has_value()) << name;
        EXPECT_EQ(intervals->intervalC, c.expected.intervalC) << name;
        EXPECT_EQ(intervals->intervalB, c.expected.intervalB) << name;
        EXPECT_EQ(intervals->intervalA, c.expected.intervalA) << name;
        EXPECT_EQ(log.Contains(Level::Warn, "Remote value kIntervalAdExperience"), c.warned)
            << name;
    }
}

TEST_F(RemoteConfigManagerTest, APlainValueOfTheWrongTypeReadsItsDefault) {
    configure = [](platform::FakeRemoteConfig& fake) { fake.SetRemote("CONFIG_LITTLE_CASH", "x"); };
    RemoteConfigManager& manager = Start();
    engine::log::Capture log;
    // "x" is neither a number nor a truth value, so both reads use the default "1", which gives 1
    // and true.
    EXPECT_EQ(manager.GetLongValue("CONFIG_LITTLE_CASH"), 1);
    EXPECT_TRUE(manager.GetBoolValue("CONFIG_LITTLE_CASH"));
    EXPECT_TRUE(log.Contains(Level::Warn, "Remote value CONFIG_LITTLE_CASH is not an integer"));
}

// The gate compares the app's version with v_android: as the app's version number for a whole
// number, part by part for a dotted text.
TEST_F(RemoteConfigManagerTest, TheRatingGateComparesTheAppsVersionWithItsThreshold) {
    struct Case {
        const char* app;
        std::optional<std::string> gate;  // none: the default gate
        bool offered;
    };
    // The dialog is offered only while the app is below the threshold. As a whole number 1.0.5
    // counts as 105: a gate of 105 closes it and 106 opens it. As dotted text 1.0.10 is below
    // 1.1.0, because the second part, 0 against 1, decides. A gate of the wrong type or an
    // unreadable one falls back to the default 999, which is above 105.
    const Case cases[] = {
        {"1.0.5", std::nullopt, true},
        {"1.0.5", R"({"v_android":100,"v_ios":100})", false},
        {"1.0.5", R"({"v_android":105})", false},
        {"1.0.5", R"({"v_android":106})", true},
        {"1.0.10", R"({"v_android":"1.1.0"})", true},
        {"1.2.0", R"({"v_android":"1.1.9"})", false},
        {"1.0.5", R"({"v_android":"1.0.5"})", false},
        {"1.0.5", R"({"v_android":true})", true},
        {"1.0.5", "no gate", true},
    };
    for (const Case& c : cases) {
        scene_.emplace();
        // Set before Start(), so the manager never sees the version of the previous case.
        SetAppVersionName(c.app);
        configure = [&c](platform::FakeRemoteConfig& fake) {
            if (c.gate) {
                fake.SetRemote("CONFIG_EVALUATE_VER_CTRL", *c.gate);
            }
        };
        EXPECT_EQ(Start().shouldShowEvaluateDialog(), c.offered)
            << c.app << " " << c.gate.value_or("(default)");
    }
}

TEST_F(RemoteConfigManagerTest, TheCardGroupIsTheOneOfTheBonusCreatureExperiment) {
    using Cards = std::vector<std::pair<std::int32_t, std::int32_t>>;  // price, needCash
    struct Case {
        bool campaign;
        std::optional<std::string> remote;
        std::optional<Cards> cards;  // none: no group
    };
    // Campaign players get the group of type 1, others that of type 0. A readable document without
    // the player's type gives no group at all. Only an unusable document, such as a list or broken
    // text, brings back the built-in groups.
    const Case cases[] = {
        {false, std::nullopt, Cards{{100, 100}, {150, 150}}},
        {true, std::nullopt, Cards{{150, 150}, {200, 200}}},
        {true, R"({"data":[{"type":0,"cards":[{"price":1,"needCash":1}]}]})", std::nullopt},
        {false, R"({"data":[{"type":0,"cards":[{"price":5,"needCash":6}]}]})", Cards{{5, 6}}},
        {false, "[]", Cards{{100, 100}, {150, 150}}},
        {true, "not json", Cards{{150, 150}, {200, 200}}},
    };
    for (const Case& c : cases) {
        scene_.emplace();
        // The stored flag picks the group, so it has to be in place before the manager is asked.
        PersistenDataHelper::SetInt(prefkeys::KEY_NON_ORGANIC_CAMPAINUSER, c.campaign ? 1 : 0);
        configure = [&c](platform::FakeRemoteConfig& fake) {
            if (c.remote) {
                fake.SetRemote("CONFIG_REDEEM_PAGE_LIST_DATA", *c.remote);
            }
        };
        const auto group = Start().redeemPageData();
        const std::string name = c.remote.value_or("(default)");
        ASSERT_EQ(group.has_value(), c.cards.has_value()) << name;
        if (group) {
            Cards cards;
            for (const RedeemCardData& card : group->cards) {
                cards.emplace_back(card.price, card.needCash);
                // The remote cards here leave this field out, and it then reads as false.
                EXPECT_FALSE(card.litteCash) << name;
            }
            EXPECT_EQ(cards, *c.cards) << name;
        }
    }
}

// Compares the exact characters, because the console shows a default as this very text. The
// interval text keeps its line breaks and four-space indentation, the other two are compact.
TEST(RemoteConfigDefaults, AreTheTextsTheServiceIsGiven) {
    EXPECT_EQ(RemoteConfigManager::DefaultEvaluateBean(), R"({"v_android":999,"v_ios":100})");
    EXPECT_EQ(RemoteConfigManager::DefaultAdIntervalBean(),
              "{\n    \"intervalC\": 180,\n    \"intervalB\": 60,\n    \"intervalA\": 30\n}");
    EXPECT_EQ(RemoteConfigManager::DefaultRedeemPageData(),
              R"({"data":[{"type":0,"cards":[{"price":100,"needCash":100,"litteCash":false},)"
              R"({"price":150,"needCash":150,"litteCash":false}]},{"type":1,"cards":[)"
              R"({"price":150,"needCash":150,"litteCash":false},)"
              R"({"price":200,"needCash":200,"litteCash":false}]}]})");
}

TEST(VersionParts, AreTheDottedWholeNumbers) {
    using Parts = std::vector<std::int64_t>;
    // Parts are numbers, not digits: the last one is 10, so 1.0.10 ranks above 1.0.9.
    EXPECT_EQ(RemoteConfigManager::VersionParts("1.0.10"), (Parts{1, 0, 10}));
    EXPECT_EQ(RemoteConfigManager::VersionParts("7"), (Parts{7}));
    // One bad part spoils the whole version: an empty part, a letter or a sign gives no value
    // instead of a shortened list.
    for (const char* bad : {"", "1..2", "1.x", ".1", "1.", "-1.0"}) {
        EXPECT_FALSE(RemoteConfigManager::VersionParts(bad).has_value()) << bad;
    }
}

// Notes the fortune creature's bonus configuration and every XtraConfigResult.
struct BonusLog final : FortuneCreature::Null {
    // One entry for each call, its arguments joined with "|". std::to_string writes floats with
    // six decimals, which is why 3 appears as 3.000000.
    std::vector<std::string> handed;
    int results = 0;
    void SetBonusConfig(std::string_view text, float value, float cash,
                        std::int32_t users) override {
        handed.push_back(std::string(text) + "|" + std::to_string(value) + "|" +
                         std::to_string(cash) + "|" + std::to_string(users));
    }
    // Counts successes and failures alike, so a test can wait for a request to end and then check
    // what it did.
    void OnResult(void* /*sender*/, const EventArgs* /*args*/) { ++results; }
};

// The real server on loopback answers the bonus configuration from its settings.
TEST_F(RemoteConfigManagerTest, TheBonusConfigurationOfTheServerBecomesTheBonusText) {
    server::ServerOptions options;
    // Value and cash differ on purpose, so the checks below can tell which of them becomes the
    // text.
    options.api.bonusValue = 3.0;
    options.api.bonusCash = 1.5;
    test::LoopbackServer game(options);
    ASSERT_TRUE(game.Ok()) << game.Error();
    NetSettings settings;
    settings.server_host_us = game.Host();
    settings.server_host_ap = game.Host();
    settings.ca_file = game.CaFile();
    // Replaces the unreachable address from SetUp. It must come before Start(), since the bonus
    // request goes out during start-up.
    NetContext::Instance().Configure(settings);

    BonusLog bonus;
    const auto installed = Install<FortuneCreature>(bonus);
    const EventConnection results = EventManager::Instance().Connect(
        EventDefine::XtraConfigResult, EventHandler::Bind<&BonusLog::OnResult>(bonus));
    RemoteConfigManager& manager = Start();
    // The answer comes over a real connection and reaches the game through the main queue, so the
    // two drains in Start() may be too early for it.
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return bonus.results > 0; }));
    // The text is the cash amount with two decimals, 1.5 as "1.50", and not the value 3.
    EXPECT_EQ(manager.fortuneBonusValue(), "1.50");
    ASSERT_EQ(bonus.handed.size(), 1u);
    EXPECT_EQ(bonus.handed[0], "1.50|3.000000|1.500000|1");

    // A failed request still raises the result and leaves the text as it was.
    game.Stop();
    manager.RequestBonusConfig();
    // The first result is already counted, so the second request has ended once the count passes
    // 1.
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return bonus.results > 1; }));
    EXPECT_EQ(manager.fortuneBonusValue(), "1.50");
    // Still one entry: after a failure nothing is handed to the fortune creature.
    EXPECT_EQ(bonus.handed.size(), 1u);
}

}  // namespace
}  // namespace wumble
