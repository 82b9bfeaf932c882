// How each recording call of the analytics front reaches the Android side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/services/records.hpp"
#include "platform/android/desktop_android_side.hpp"
#include "tests/game/analytics/analytics_fixture.hpp"

namespace wumble {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Map = UsageAnalytics::Map;
using platform::AndroidEvent;

// Checks what the UsageAnalytics calls deliver, as decoded events, as raw calls and as lines in
// the desktop side's file. WithBase builds the expectation for the forms that add base data, by
// putting the fixture's three known values, as text, behind the given ones. The map and text forms
// of Record add them and need the board; RecordEvent and the integer form do not. Further tests
// cover clashing keys and the hashed id that replaces the stored token.
Map WithBase(Map values) {
    values.emplace_back("max_building_level", "7");
    values.emplace_back("player_level", "3");
    values.emplace_back("currency", "1234567890123");
    return values;
}

struct CallCase {
    const char* name;
    // Runs later, in the loop, so whatever a lambda captures by reference must live until then.
    std::function<void()> call;
    // An empty list means that the call must send nothing.
    std::vector<AndroidEvent> expected;
};

TEST_F(AnalyticsTest, EachCallFormSendsWhatItShould) {
    // Placed under the key m in the typed case, this gives a map within a map within the
    // parameters.
    const Map nested = {{"inner", std::int32_t{5}}, {"deep", Map{{"flag", true}}}};
    const std::vector<CallCase> cases = {
        {"name only sends nothing", [] { UsageAnalytics::Record("Velmora_Settingpage_Show"); }, {}},
        {"event without parameters",
         [] { UsageAnalytics::RecordEvent("Launch"); },
         {{"analytics", "Launch", {}}}},
        {"event keeps every value kind and nesting",
         [&] {
             // Covers 32-bit and 64-bit integers, float, double, bool, text and map. 1 shifted by
             // 40 is 1099511627776, which 32 bits can't hold, and 0.5 and 2.25 have exact binary
             // forms, so comparing for equality works.
             UsageAnalytics::RecordEvent("typed", Map{{"i", std::int32_t{-4}},
                                                      {"f", 0.5f},
                                                      {"d", 2.25},
                                                      {"l", std::int64_t{1} << 40},
                                                      {"b", false},
                                                      {"s", "text"},
                                                      {"m", nested}});
         },
         {{"analytics",
           "typed",
           {{"i", std::int32_t{-4}},
            {"f", 0.5f},
            {"d", 2.25},
            {"l", std::int64_t{1} << 40},
            {"b", false},
            {"s", "text"},
            {"m", nested}}}}},
        {"map gets the base data after its own keys",
         [] {
             // The count must stay an integer even though the base data beside it are text.
             UsageAnalytics::Record("shop", Map{{"item", "box"}, {"count", std::int32_t{2}}});
         },
         {{"analytics", "shop", WithBase({{"item", "box"}, {"count", std::int32_t{2}}})}}},
        {"empty map still gets the base data",
         [] { UsageAnalytics::Record("empty", Map{}); },
         {{"analytics", "empty", WithBase({})}}},
        {"text value with base data",
         [] { UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Sound_Click, "on"); },
         {{"analytics", "Velmora_Settingpage_Sound_Click", WithBase({{"value", "on"}})}}},
        {"integer value as text, no base data",
         [] { UsageAnalytics::Record("count", 5); },
         {{"analytics", "count", {{"value", "5"}}}}},
        {"negative integer value",
         [] { UsageAnalytics::Record("count", -12); },
         {{"analytics", "count", {{"value", "-12"}}}}},
        {"attribution token",
         [] { UsageAnalytics::AdjustRecord(UsageConst::launch); },
         {{"attribution", std::string(UsageConst::launch), {}}}},
        {"ad revenue",
         [] { UsageAnalytics::AdjustRecordAdRevenue(0.0125, "simulated", "unit-7"); },
         {{"revenue",
           "ad_revenue",
           {{"revenue", 0.0125}, {"network", "simulated"}, {"adUnit", "unit-7"}}}}},
    };
    for (const CallCase& c : cases) {
        c.call();
        // Comparing the whole list catches an extra event as well as a wrong one.
        EXPECT_EQ(android->TakeEvents(), c.expected) << c.name;
    }
    // The name-only form does not even reach the Android side.
    for (const auto& call : android->calls) {
        // A call without arguments is read as an empty name, so args[0] is not touched where it
        // does not exist.
        EXPECT_NE(call.args.empty() ? std::string() : call.args[0], "Velmora_Settingpage_Show");
    }
}

TEST_F(AnalyticsTest, EventWithoutParametersUsesTheOneArgumentCall) {
    UsageAnalytics::RecordEvent("Launch");
    UsageAnalytics::RecordEvent("Launch", Map{});
    ASSERT_EQ(android->calls.size(), 2u);
    EXPECT_THAT(android->calls[0].args, ElementsAre("Launch"));
    // An empty map still counts as parameters and goes out as a second argument, the text {}. The
    // raw calls are compared here because they show the number of arguments.
    EXPECT_THAT(android->calls[1].args, ElementsAre("Launch", "{}"));
}

// Base data need the level progress and the coin ledger; the integer form never needs them.
TEST_F(AnalyticsTest, BaseDataFormsWaitForTheBoard) {
    struct Case {
        bool levelProgress, currency;
        // Applies to the map and text forms; the integer form is expected in both outcomes.
        bool sent;
    };
    const Case cases[] = {
        {false, true, false},
        {true, false, false},
        {false, false, false},
        {true, true, true},
    };
    for (const Case& c : cases) {
        // Creates or removes both objects as the row asks, so no reset is needed between rows.
        Board(c.levelProgress, c.currency);
        UsageAnalytics::Record("map", Map{{"k", "v"}});
        UsageAnalytics::Record("text", "on");
        UsageAnalytics::Record("int", 1);
        std::vector<std::string> names;
        for (const AndroidEvent& e : android->TakeEvents()) {
            names.push_back(e.name);
        }
        if (c.sent) {
            // Exactly three names also mean that the events held back in the earlier rows were
            // dropped, not queued until the board came back.
            EXPECT_THAT(names, ElementsAre("map", "text", "int"));
        } else {
            // One missing object is enough to hold back both forms that carry base data.
            EXPECT_THAT(names, ElementsAre("int")) << c.levelProgress << c.currency;
        }
    }
}

TEST_F(AnalyticsTest, MapHoldingABaseKeyIsLoggedAndNotSent) {
    for (const char* key : {"max_building_level", "player_level", "currency"}) {
        // A fresh capture for each key, so a message from the previous round can't satisfy the
        // checks.
        engine::log::Capture capture;
        // The clashing key follows an ordinary one. The event is refused as a whole, so the entry
        // a is not sent either.
        UsageAnalytics::Record("clash", Map{{"a", "1"}, {key, "mine"}});
        EXPECT_THAT(android->TakeEvents(), IsEmpty()) << key;
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "Usage Record Method Failed!"))
            << key;
        // The key must appear in the error too, so that a reader of the log can tell which one
        // clashed.
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, key)) << key;
    }
}

// The SHA-256 of "abc" is the standard test vector ba7816bf…15ad.
TEST_F(AnalyticsTest, UserIdIsTheHashPrefixOfTheToken) {
    // The id is the first 32 hex digits of the digest, which is 16 of its 32 bytes.
    EXPECT_EQ(AnalyticsUserId("abc"), "ba7816bf8f01cfea414140de5dae2223");
    EXPECT_EQ(AnalyticsUserId(""), "e3b0c44298fc1c149afbf4c8996fb924");
}

TEST_F(AnalyticsTest, TheStoredTokenNeverLeavesInAnEvent) {
    // The token has 32 hex digits like an id, so its look would not show whether it had been
    // replaced; the two are compared below before anything is sent.
    const std::string token = "0123456789abcdef0123456789abcdef";
    engine::Prefs().SetString("DeviceInfo", token);
    const std::string id = AnalyticsUserId(token);
    ASSERT_NE(id, token);

    // The token stands at the top level and again one map down. Both must come out as the id,
    // while x passes unchanged.
    UsageAnalytics::RecordEvent(
        "cash", Map{{"user_id", token}, {"nested", Map{{"again", token}}}, {"other", "x"}});
    // The text form wraps its argument under the key value and adds base data, so the replacement
    // has to work on that path as well.
    UsageAnalytics::Record("settings", token);
    const auto events = android->TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].params,
              (Map{{"user_id", id}, {"nested", Map{{"again", id}}}, {"other", "x"}}));
    EXPECT_EQ(events[1].params, WithBase({{"value", id}}));
    for (const auto& call : android->calls) {
        // Searches the raw arguments for the token as a substring, which also finds it inside a
        // longer JSON text.
        for (const std::string& arg : call.args) {
            EXPECT_EQ(arg.find(token), std::string::npos) << call.name;
        }
    }
}

// On the desktop every event becomes one JSON line of analytics.jsonl in the data folder, and
// the console's "events" takes the same events.
TEST_F(AnalyticsTest, DesktopRunAppendsOneLinePerEvent) {
    // The process id keeps test runs that overlap from sharing a folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("wumble_analytics_test_" + std::to_string(::getpid()));
    // Lines are appended, so a file left by an earlier run with the same process id would spoil
    // the comparison.
    std::filesystem::remove_all(dir);
    platform::DesktopAndroidSettings settings;
    settings.dataDir = dir;
    // From here the front talks to the desktop side, while the fixture's android pointer still
    // names the fake one. The checks below therefore go through platform::Android().
    auto previous =
        platform::SetAndroidSide(std::make_unique<platform::DesktopAndroidSide>(settings));

    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Music_Click, "off");
    UsageAnalytics::Record("count", 3);
    UsageAnalytics::AdjustRecord(UsageConst::homepage_show);

    // Read while the desktop side is still installed, so a line has to be in the file once its
    // call has returned.
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // The parameters keep their order in the JSON text, with the base data behind the value, and
    // an event without parameters still has an empty params object.
    EXPECT_THAT(
        lines,
        ElementsAre("{\"kind\":\"analytics\",\"name\":\"Velmora_Settingpage_Music_Click\","
                    "\"params\":{\"value\":\"off\",\"max_building_level\":\"7\","
                    "\"player_level\":\"3\",\"currency\":\"1234567890123\"}}",
                    "{\"kind\":\"analytics\",\"name\":\"count\",\"params\":{\"value\":\"3\"}}",
                    "{\"kind\":\"attribution\",\"name\":\"" +
                        std::string(UsageConst::homepage_show) + "\",\"params\":{}}"));
    EXPECT_EQ(platform::Android().TakeEvents().size(), 3u);
    // Events are handed over once; a second take finds the store empty.
    EXPECT_TRUE(platform::Android().TakeEvents().empty());

    // Put back before the folder is removed, so the desktop side is no longer installed when its
    // file disappears, and before TearDown takes the fake side down.
    platform::SetAndroidSide(std::move(previous));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wumble
