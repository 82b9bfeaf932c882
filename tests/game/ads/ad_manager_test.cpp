// The ad manager against the simulated network: the features' callbacks, the analytics and
// attribution events in their order, the counters of the user groups, the back-off of failed
// loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/ads/ad_unit_strategy.hpp"
#include "game/ads/ads.hpp"
#include "game/ads/cp_ad_manager.hpp"
#include "game/services/ads.hpp"
#include "tests/game/ads/ads_fixture.hpp"
#include "tests/support/alloc_counter.hpp"

namespace wumble::testing {
namespace {

using ads::AdUnitStrategyManager;
using ads::CPAdManager;
using platform::AdOutcome;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Kept as strings so that the tests can join them into expected callback lines and event texts.
const std::string kRewardUnit(AdUnitStrategyManager::DEFAULT_REWARD_UNIT_ID);
const std::string kInterUnit(AdUnitStrategyManager::DEFAULT_INTERSTITIAL_UNIT_ID);
constexpr std::string_view kSlotScene = "orchel_new_kennel_R";

// Every callback of one rewarded request as "<callback> <unit>" ("fail <unit> <code>").
RewardedCallbacks Noting(std::vector<std::string>& log) {
    // The callbacks hold a reference to the log, so the vector has to outlive the ad request they
    // are given to.
    RewardedCallbacks callbacks;
    const auto note = [&log](const char* what) {
        // The label is captured as a pointer, which is fine for the string literals passed below
        // because they live for the whole program.
        return [&log, what](std::string_view unit) {
            log.push_back(std::string(what) + " " + std::string(unit));
        };
    };
    callbacks.shown = note("shown");
    callbacks.click = note("click");
    callbacks.reward = note("reward");
    callbacks.close = note("close");
    callbacks.fail = [&log](std::string_view unit, std::int32_t code) {
        log.push_back("fail " + std::string(unit) + " " + std::to_string(code));
    };
    return callbacks;
}

// One row of the outcome table. The two script lists differ in timing: outcomes queued before the
// start meet the first load, and those queued afterwards meet the show.
struct RewardedCase {
    const char* name;
    std::vector<AdOutcome> beforeStart;  // scripted before the SDK's first load
    std::vector<AdOutcome> beforeShow;
    std::vector<std::string> callbacks;
    std::vector<std::string> events;
    int shown;
    int clicks;
    // Counts a video that ran to its end, whether or not it paid: the withheld reward row expects
    // 1 here and has no reward callback.
    int completes;
};

// Each row gets a world of its own, so counters and scripted outcomes start afresh. In the rows
// that play a video, the ad_request of the reload comes after ad_close and ahead of ad_impression;
// in the failing rows it follows ad_should_show directly.
TEST(AdManager, EachRewardedOutcomeGivesTheFeatureItsCallbacksAndTheEventsInOrder) {
    const std::string u = kRewardUnit;
    const RewardedCase cases[] = {
        {"filled",
         {},
         {},
         {"shown " + u, "reward " + u, "close " + u},
         {"ad_should_show", "ad_shown", "ad_reward_call", "ad_close", "ad_request",
          "ad_impression"},
         1,
         0,
         1},
        {"click",
         {},
         {AdOutcome::click},
         {"shown " + u, "click " + u, "reward " + u, "close " + u},
         {"ad_should_show", "ad_shown", "ad_click_call", "ad_reward_call", "ad_close", "ad_request",
          "ad_impression"},
         1,
         1,
         1},
        {"reward withheld",
         {},
         {AdOutcome::noreward},
         {"shown " + u, "close " + u},
         {"ad_should_show", "ad_shown", "ad_close", "ad_request", "ad_impression"},
         1,
         0,
         1},
        {"display failure",
         {},
         {AdOutcome::fail},
         {"fail " + u + " -4205"},
         {"ad_should_show", "ad_request"},
         0,
         0,
         0},
        {"no fill",
         {AdOutcome::nofill},
         {},
         {"fail " + u + " 0"},
         {"ad_should_show", "ad_request"},
         0,
         0,
         0},
    };
    for (const RewardedCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld world;
        for (AdOutcome outcome : c.beforeStart) {
            world.network().Script(outcome);
        }
        world.Build();
        for (AdOutcome outcome : c.beforeShow) {
            world.network().Script(outcome);
        }
        std::vector<std::string> log;
        Service<Ads>::Get().ShowRewardedAD(kSlotScene, Noting(log));
        world.Frames(2);
        // The failing rows never open a video and have finished by now, so there is nothing to
        // watch.
        if (world.network().isShowing()) {
            world.WatchToTheEnd();
        }
        EXPECT_EQ(log, c.callbacks);
        EXPECT_EQ(world.TakeEventNames(), c.events);
        EXPECT_EQ(world.experiments.adShown, c.shown);
        EXPECT_EQ(world.experiments.adClick, c.clicks);
        EXPECT_EQ(world.videoCompletes, c.completes);
        ASSERT_NE(CPAdManager::Instance(), nullptr);
        // The flag must be down again after failures as well as after a normal close.
        EXPECT_FALSE(CPAdManager::Instance()->isShowingReward);
        // The wait gives the reload time to finish. It applies to the no fill row too, whose
        // single scripted failure has been used up by then.
        world.Advance(1.0f);
        EXPECT_TRUE(world.network().anyLoaded(platform::AdFormat::Rewarded))
            << "the request loads the unit again";
    }
}

TEST_F(AdsScene, AWatchedVideoSendsTheAnalyticsAttributionAndRevenueOfTheParts) {
    Build();
    Service<Ads>::Get().ShowRewardedAD(kSlotScene, RewardedCallbacks{});
    Frames(2);
    WatchToTheEnd();
    // ad_shown and ad_close carry the same parameters, so one string serves both. The comparison
    // is by text, which makes the order of the JSON fields part of what is checked.
    const std::string shown = R"({"ad_platform":"WumbleSim","placement":"orchel_new_kennel_R",)"
                              R"("ad_revenue":"0.012","ad_type":"REWARDED","ad_unit":")" +
                              kRewardUnit + R"(","ad_scene_name":"orchel_new_kennel_R"})";
    // The events differ in small ways that are easy to lose: ad_reward_call has no ad_type, and
    // the revenue is a quoted string in the ad events but a plain number in ad_impression. The
    // attribution calls are interleaved with the analytics ones, and their places are checked too.
    EXPECT_THAT(
        TakeCalls(),
        ElementsAre("firebaseRecord ad_should_show {\"ad_type\":\"REWARDED\",\"ad_unit\":\"" +
                        kRewardUnit + "\",\"ad_scene_name\":\"orchel_new_kennel_R\"}",
                    "adjustTrackEvent efue1d", "firebaseRecord ad_shown " + shown,
                    "adjustTrackEvent ejn82p",
                    "firebaseRecord ad_reward_call {\"ad_platform\":\"WumbleSim\",\"placement\":"
                    "\"orchel_new_kennel_R\",\"ad_revenue\":\"0.012\",\"ad_unit\":\"" +
                        kRewardUnit + "\",\"ad_scene_name\":\"orchel_new_kennel_R\"}",
                    "firebaseRecord ad_close " + shown,
                    "firebaseRecord ad_request {\"ad_type\":\"REWARDED\",\"ad_unit\":\"" +
                        kRewardUnit + "\",\"ad_scene_name\":\"orchel_new_kennel_R\"}",
                    "adjustTrackEvent u0pwir",
                    "firebaseRecord ad_impression {\"ad_platform\":\"AppLovin\",\"ad_source\":"
                    "\"WumbleSim\",\"ad_unit_name\":\"" +
                        kRewardUnit +
                        "\",\"ad_format\":\"REWARDED\",\"value\":0.012,\"currency\":\"USD\"}",
                    "adjustTrackAdRevenue 0.012 WumbleSim " + kRewardUnit));
}

TEST_F(AdsScene, TheStartRecordsItsEventsAndPreloadsTheUnitsTheLaunchRuleNeeds) {
    struct Case {
        int launchKey;
        bool interstitialLoaded;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.launchKey);
        AdsWorld world;
        // The preference is stored before Build, because the start decides from it whether to
        // preload an interstitial: 0 leaves it unloaded, 1 loads it. The rewarded unit is loaded
        // either way.
        engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", c.launchKey);
        world.network().Script(AdOutcome::reward);
        world.Build();
        EXPECT_TRUE(CPAdManager::Instance()->isInitAdManager);
        EXPECT_TRUE(world.network().sdkKeySet());
        EXPECT_TRUE(world.network().anyLoaded(platform::AdFormat::Rewarded));
        EXPECT_EQ(world.network().anyLoaded(platform::AdFormat::Interstitial),
                  c.interstitialLoaded);
    }
}

TEST_F(AdsScene, ASecondRewardedRequestWhileOneIsOpenIsDroppedWithoutACallback) {
    Build();
    std::vector<std::string> first;
    std::vector<std::string> second;
    Service<Ads>::Get().ShowRewardedAD(kSlotScene, Noting(first));
    // Made in the same frame as the first request, before any frame has run. Its log is still
    // empty after the first video closes, so the request was dropped, not queued, and not even a
    // failure is reported.
    Service<Ads>::Get().ShowRewardedAD("orchel_double_R", Noting(second));
    Frames(2);
    WatchToTheEnd();
    EXPECT_THAT(first, ElementsAre("shown " + kRewardUnit, "reward " + kRewardUnit,
                                   "close " + kRewardUnit));
    EXPECT_THAT(second, IsEmpty());
}

TEST_F(AdsScene, ThePayOrFailFormPaysOnTheRewardAndFailsOnlyWhenNoVideoPlays) {
    Build();
    int paid = 0;
    int failed = 0;
    // Makes one request from start to finish. The closing second leaves time for the next video to
    // load, so that the following call does not fail for want of one.
    const auto ask = [&] {
        Service<Ads>::Get().ShowRewardedAD(
            kSlotScene, [&] { ++paid; }, [&] { ++failed; });
        Frames(2);
        if (network().isShowing()) {
            WatchToTheEnd();
        }
        Advance(1.0f);
    };
    ask();
    EXPECT_EQ(paid, 1);
    // Scripted between requests, so it applies to the next show. The video plays and closes, and
    // neither of the two actions runs.
    network().Script(AdOutcome::noreward);
    ask();
    EXPECT_EQ(paid, 1) << "a withheld reward pays nothing";
    EXPECT_EQ(failed, 0) << "and is no failure";
    network().Script(AdOutcome::fail);
    ask();
    EXPECT_EQ(failed, 1);
}

// Game times, in seconds, of the load requests of one ad type made while `seconds` pass.
std::vector<double> RequestTimes(AdsWorld& world, std::string_view type, float seconds) {
    std::vector<double> times;
    // The world is stepped at 60 frames per second, so 1100 seconds are 66000 frames.
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int i = 0; i < frames; ++i) {
        world.Frames(1);
        // The calls are collected after every single frame, so a request is stamped with the time
        // of the frame that made it.
        for (const std::string& call : world.TakeCalls()) {
            // Both ad types record the same event name, so the type in the parameters has to match
            // as well.
            if (call.starts_with("firebaseRecord ad_request") &&
                call.find(std::string("\"ad_type\":\"") + std::string(type) + "\"") !=
                    std::string::npos) {
                times.push_back(engine::Time::Instance().time());
            }
        }
    }
    return times;
}

// The gaps between the request times, less the network's load time, to the second.
std::vector<long> Gaps(const std::vector<double>& times) {
    std::vector<long> gaps;
    // Starting at 1 pairs each time with the one before it. An empty list or a single request
    // gives no gaps.
    for (std::size_t i = 1; i < times.size(); ++i) {
        // A failed load takes half a second before its wait begins, so requests 2.5 seconds apart
        // mean a back-off of 2. Rounding absorbs the fraction added by whole frames.
        gaps.push_back(std::lround(times[i] - times[i - 1] - 0.5));
    }
    return gaps;
}

TEST_F(AdsScene, RewardedLoadsFailingTenTimesRetryAfterTwoToFiveHundredTwelveSecondsThenStop) {
    // Two more failures than the ten loads expected, so that the leftovers show where the retrying
    // stopped.
    for (int i = 0; i < 12; ++i) {
        network().Script(AdOutcome::nofill);
    }
    ads::BuildAdObjects(runtime().scene());
    // The waits add up to 1022 seconds and the ten loads to about 5, so the last failure comes
    // near 1027. The remaining 70 seconds or so would reveal an immediate further try.
    const std::vector<double> times = RequestTimes(*this, CPAdManager::REWARD, 1100.0f);
    // Ten requests make nine gaps, doubling from 2 to 512. There is no gap after the tenth
    // failure.
    EXPECT_THAT(Gaps(times), ElementsAre(2, 4, 8, 16, 32, 64, 128, 256, 512));
    EXPECT_EQ(CPAdManager::Instance()->rewardedRetryAttempt, 10);
    EXPECT_EQ(network().script().size(), 2u) << "ten loads, no more";
}

TEST(AdManager, AFailedInterstitialLoadWaitsItsBackOffEvenBeforeTheLaunchInterstitial) {
    AdsWorld world(0.0);
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    ads::BuildAdObjects(world.runtime().scene());
    // Requests fall at about 0, 2.5, 7 and 15.5 seconds after the first. The fourth fails near 16
    // and would wait another 16, which lies beyond the 20 seconds, hence three gaps and an attempt
    // count of 4.
    const std::vector<double> times = RequestTimes(world, CPAdManager::INTERS, 20.0f);
    // The case depends on the launch interstitial not having been shown yet, so the test stops
    // here if it has.
    ASSERT_FALSE(CPAdManager::Instance()->hasShownLaunchInterstitialAd);
    EXPECT_THAT(Gaps(times), ElementsAre(2, 4, 8));
    EXPECT_EQ(CPAdManager::Instance()->interstitialRetryAttempt, 4);
}

TEST_F(AdsScene, RetriedInterstitialsWaitForTheLaunchPageToEnd) {
    launch.ended = false;
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    network().Script(AdOutcome::nofill);
    ads::BuildAdObjects(runtime().scene());
    // A retry would be due about 2.5 seconds after the first request. Ten seconds with a single
    // request show that the open launch page holds it back.
    EXPECT_EQ(RequestTimes(*this, CPAdManager::INTERS, 10.0f).size(), 1u);
}

TEST_F(AdsScene, AnInterstitialThatFailsToDisplayRunsItsCloseActionAndLoadsAgain) {
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    Build();
    network().Script(AdOutcome::fail);
    std::vector<std::string> closed;
    // The call returns true although the display fails later: the result says that the request was
    // taken, not that an ad appeared.
    EXPECT_TRUE(Service<Ads>::Get().showInterstitialAD(
        "orchel_popup_close_F", [&](std::string_view unit) { closed.emplace_back(unit); }));
    Frames(2);
    // The close action runs even though nothing was displayed, so a feature that continues from it
    // is not left waiting.
    EXPECT_THAT(closed, ElementsAre(kInterUnit));
    Advance(1.0f);
    EXPECT_TRUE(network().anyLoaded(platform::AdFormat::Interstitial));
    // A failed display must not count as a shown ad.
    EXPECT_EQ(experiments.adShown, 0);
}

TEST_F(AdsScene, AnInterstitialCountsItsDisplayAndClickAndClosesThroughItsButton) {
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    Build();
    network().Script(AdOutcome::click);
    std::vector<std::string> closed;
    ASSERT_TRUE(Service<Ads>::Get().showInterstitialAD(
        "orchel_popup_close_F", [&](std::string_view unit) { closed.emplace_back(unit); }));
    Frames(2);
    // Display, click and completion are counted while the ad is still open; the close action waits
    // until it has been closed.
    EXPECT_EQ(experiments.adShown, 1);
    EXPECT_EQ(experiments.adClick, 1);
    EXPECT_EQ(videoCompletes, 1) << "an interstitial completes when it is displayed";
    EXPECT_THAT(closed, IsEmpty());
    WatchToTheEnd();
    EXPECT_THAT(closed, ElementsAre(kInterUnit));
    // The sequence matches that of a clicked rewarded video, without ad_reward_call.
    EXPECT_THAT(TakeEventNames(), ElementsAre("ad_should_show", "ad_shown", "ad_click_call",
                                              "ad_close", "ad_request", "ad_impression"));
}

TEST_F(AdsScene, FramesWhileAVideoPlaysAllocateNothing) {
    Build();
    int rewards = 0;
    Service<Ads>::Get().ShowRewardedAD(kSlotScene, [&] { ++rewards; }, {});
    // Opening the video happens before the counting starts, so what it allocates is left out.
    Frames(2);
    ASSERT_TRUE(network().isShowing());
    std::size_t allocations = 0;
    int frames = 0;
    // Every frame of the countdown but the one that grants the reward (a callback of its own).
    while (network().remaining() > 1.0 / 60.0) {
        // A new scope for each frame, read before it ends, so the count covers that frame and not
        // the test's own work around it.
        const test::AllocationScope frame;
        Frames(1);
        allocations += frame.Count();
        ++frames;
    }
    // Guards against a loop that hardly ran: without enough frames, zero allocations would prove
    // nothing. 250 frames are a little over four seconds at 60 per second.
    EXPECT_GT(frames, 250);
    EXPECT_EQ(allocations, 0u);
    // Plays the rest, including the frame that grants the reward, to show that the measured video
    // was a normal one that pays once.
    WatchToTheEnd();
    EXPECT_EQ(rewards, 1);
}

}  // namespace
}  // namespace wumble::testing
