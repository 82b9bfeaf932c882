// The ad-unit strategies: which one a scene finds, the condition ranges, and texts that cannot be
// used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "game/ads/ad_unit_strategy.hpp"
#include "game/services/remote_config.hpp"
#include "tests/game/ads/ads_fixture.hpp"

namespace wumble::testing {
namespace {

using ads::AdUnitStrategyManager;
using ads::ConditionFacts;
using ads::ParseStrategies;
using ads::Range;
using ads::Strategy;

// The upper end of a range made from a single number, which has no limit of its own.
constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();

struct RangeCase {
    std::vector<std::int32_t> list;
    std::optional<Range> range;
};

// An empty list gives no range, one number gives a lower bound without an upper limit, and longer
// lists give their smallest and largest numbers whatever the order: {10, 3, 7} becomes 3 to 10.
TEST(Strategies, AConditionListGivesItsRange) {
    const RangeCase cases[] = {
        {{}, std::nullopt},    {{5}, Range{5, kTop}},   {{10, 3, 7}, Range{3, 10}},
        {{4, 4}, Range{4, 4}}, {{-2, 9}, Range{-2, 9}},
    };
    for (const RangeCase& c : cases) {
        const auto range = AdUnitStrategyManager::ConditionListToRange(c.list);
        // Fatal on a mismatch, so the bounds below are read only when both sides hold a range.
        ASSERT_EQ(range.has_value(), c.range.has_value()) << ::testing::PrintToString(c.list);
        if (range) {
            EXPECT_EQ(range->lower, c.range->lower);
            EXPECT_EQ(range->upper, c.range->upper);
        }
    }
    // Both ends belong to the range: 5 passes from 5 upward and 10 passes in 3 to 10, while 4
    // falls below 5.
    EXPECT_TRUE((Range{5, kTop}.Contains(5)));
    EXPECT_FALSE((Range{5, kTop}.Contains(4)));
    EXPECT_TRUE((Range{3, 10}.Contains(10)));
}

// One strategy of the given condition text, checked against the facts.
bool Passes(const std::string& condition, std::string_view scene, const ConditionFacts& facts) {
    // The condition is pasted in unquoted, so it must be a complete JSON value by itself; "null"
    // is one and stands for a strategy without conditions.
    const std::string text =
        R"([{"strategy_name":"s","max_unit_id":{"reward":"r","interstitial":"i"},)"
        R"("condition":)" +
        condition + "}]";
    const auto parse = ParseStrategies(text);
    EXPECT_TRUE(parse.strategies.has_value()) << parse.error;
    // A text that failed to parse returns false here, after the expectation above has reported the
    // parser's error.
    return parse.strategies && parse.strategies->front().CheckAllConditionPass(scene, facts);
}

// Builds the facts from a dotted version and derives the joined number from it, so the two forms
// cannot disagree within a case.
ConditionFacts Facts(std::int32_t shown, std::int32_t day, std::string version,
                     std::string mediaSource = {}) {
    ConditionFacts facts;
    facts.adShownTimes = shown;
    facts.activateDay = day;
    // Copied and not moved, because the loop below still reads `version`.
    facts.appVersionName = version;
    std::string digits;
    for (char ch : version) {
        if (ch != '.') {
            digits += ch;
        }
    }
    // Joins the parts without padding: "1.0.5" becomes 105 and "1.0.10" becomes 1010. A version
    // without digits would make stoi throw.
    facts.appVersion = std::stoi(digits);
    facts.mediaSource = std::move(mediaSource);
    return facts;
}

struct ConditionCase {
    const char* condition;
    const char* scene;
    ConditionFacts facts;
    bool passes;
};

// Checks each kind of condition alone and then three together. Missing knowledge does not exclude
// a strategy: an empty scene passes a scene list, and an empty media source passes a source list.
// Version limits given as numbers are met by the joined digits, so 105 admits "1.0.5"; dotted
// limits go part by part, so 1.9.3 lies between 1.2 and 1.10 because 9 lies between 2 and 10.
TEST(Strategies, EachConditionPassesOrFailsOnItsFacts) {
    const ConditionCase cases[] = {
        {R"({"scene":["orchel_unlock_R"]})", "orchel_unlock_R", Facts(0, 0, "1.0.5"), true},
        {R"({"scene":["orchel_unlock_R"]})", "orchel_double_R", Facts(0, 0, "1.0.5"), false},
        {R"({"scene":["orchel_unlock_R"]})", "", Facts(0, 0, "1.0.5"), true},
        {R"({"scene":[]})", "orchel_double_R", Facts(0, 0, "1.0.5"), true},
        {R"({"ad_shown_count":[5]})", "x", Facts(5, 0, "1.0.5"), true},
        {R"({"ad_shown_count":[5]})", "x", Facts(4, 0, "1.0.5"), false},
        {R"({"ad_shown_count":[10,3,7]})", "x", Facts(3, 0, "1.0.5"), true},
        {R"({"ad_shown_count":[10,3,7]})", "x", Facts(11, 0, "1.0.5"), false},
        {R"({"activate_day":[2,6]})", "x", Facts(0, 6, "1.0.5"), true},
        {R"({"activate_day":[2,6]})", "x", Facts(0, 1, "1.0.5"), false},
        {R"({"app_version":[105]})", "x", Facts(0, 0, "1.0.5"), true},
        {R"({"app_version":[106,200]})", "x", Facts(0, 0, "1.0.5"), false},
        // Dotted versions compare part by part: 1.0.10 comes after 1.0.9.
        {R"({"app_version":["1.0.9"]})", "x", Facts(0, 0, "1.0.10"), true},
        {R"({"app_version":["1.0.2","1.0.9"]})", "x", Facts(0, 0, "1.0.10"), false},
        {R"({"app_version":["1.2","1.10"]})", "x", Facts(0, 0, "1.9.3"), true},
        {R"({"media_source":["facebook"]})", "x", Facts(0, 0, "1.0.5"), true},
        {R"({"media_source":["facebook"]})", "x", Facts(0, 0, "1.0.5", "facebook"), true},
        {R"({"media_source":["facebook"]})", "x", Facts(0, 0, "1.0.5", "organic"), false},
        {R"({"scene":["x"],"ad_shown_count":[1],"media_source":["m"]})", "x",
         Facts(1, 0, "1.0.5", "m"), true},
        {"null", "x", Facts(0, 0, "1.0.5"), true},
    };
    for (const ConditionCase& c : cases) {
        EXPECT_EQ(Passes(c.condition, c.scene, c.facts), c.passes)
            << c.condition << " for " << c.scene << ", shown " << c.facts.adShownTimes << ", day "
            << c.facts.activateDay << ", version " << c.facts.appVersionName << ", source "
            << c.facts.mediaSource;
    }
}

// Uses the fixture's default remote text, which is the built-in one. The empty scene finds
// fb_disable, which fits the rule that a scene list lets an empty scene through.
TEST_F(AdsScene, TheBuiltInStrategiesSendListedScenesToFbDisableAndTheRestToFbEnable) {
    struct Case {
        const char* scene;
        const char* strategy;
    };
    const Case cases[] = {
        {"orchel_unlock_R", "fb_disable"},
        {"orchel_popup_close_F", "fb_disable"},
        {"orchel_offline_double_R", "fb_enable"},
        {"orchel_new_kennel_R", "fb_enable"},
        {"", "fb_disable"},
    };
    for (const Case& c : cases) {
        const auto found = AdUnitStrategyManager::Instance().FindStrategy(c.scene);
        // Fatal, since the name is read from the found strategy on the next line.
        ASSERT_TRUE(found.has_value()) << c.scene;
        EXPECT_EQ(found->Name, c.strategy) << c.scene;
    }
    AdUnitStrategyManager& manager = AdUnitStrategyManager::Instance();
    EXPECT_EQ(manager.getAllRewardedAdUnitId().size(), 2u);
    EXPECT_EQ(manager.getRewardedAdUnitId("orchel_unlock_R"),
              AdUnitStrategyManager::DEFAULT_REWARD_UNIT_ID)
        << "strategies do not change the unit of a scene";
}

struct BadTextCase {
    const char* text;
    const char* logged;  // a part of the warning
};

// Each text breaks in a different way, from invalid JSON to a missing field. The lookup must still
// answer with fb_disable, the built-in strategy for this scene, and the warning must name the
// reason.
TEST_F(AdsScene, AStrategyTextThatCannotBeUsedIsLoggedAndTheBuiltInOnesStandIn) {
    const BadTextCase cases[] = {
        {"{not json", "not JSON"},
        {R"({"strategy_name":"x"})", "not a list"},
        {R"([{"strategy_name":"x","max_unit_id":{"reward":"r","interstitial":"i"},)"
         R"("condition":{"country":["US"]}}])",
         "unknown kind \"country\""},
        {R"([{"strategy_name":"x","max_unit_id":{"reward":"r","interstitial":"i"},)"
         R"("condition":{"ad_shown_count":"many"}}])",
         "not a list"},
        {R"([{"strategy_name":7,"max_unit_id":{"reward":"r","interstitial":"i"}}])", "not a text"},
        {R"([{"strategy_name":"x"}])", "no \"max_unit_id\""},
    };
    for (const BadTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each text keeps a warning from an earlier round from satisfying this
        // one; two of the texts share the words "not a list".
        const engine::log::Capture log;
        // Changing the double's text is all that is needed: the next lookup picks it up without a
        // reset of the manager.
        remote.strategy = c.text;
        const auto found = AdUnitStrategyManager::Instance().FindStrategy("orchel_unlock_R");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->Name, "fb_disable");
        EXPECT_TRUE(log.Contains(engine::log::Level::Warn, c.logged));
    }
    // Has no condition at all, so it applies to the unlock scene that the built-in strategies
    // would send to fb_disable.
    remote.strategy =
        R"([{"strategy_name":"only","max_unit_id":{"reward":"r","interstitial":"i"}}])";
    const auto found = AdUnitStrategyManager::Instance().FindStrategy("orchel_unlock_R");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Name, "only") << "a usable text is read afresh once it changes";
    // The list holds just the unit from the new text, so units of the built-in strategies are not
    // mixed in.
    EXPECT_EQ(AdUnitStrategyManager::Instance().getAllInterstitialAdUnitId(),
              std::vector<std::string>{"i"});
}

}  // namespace
}  // namespace wumble::testing
