// The user groups: each rise reported once, on the counter write that causes it, with its
// analytics event, its attribution token and, on entering B, an interstitial load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/analytics/usage_const.hpp"
#include "game/config/ab_test.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/service.hpp"
#include "platform/android/android_events.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble {
namespace {

// Runs the group helper against a fresh game world, an ads double that counts loads and a fake
// Android side that records events. The real side is put back after each test.
class UserGroupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto fake = std::make_unique<platform::FakeAndroidSide>();
        // Ownership passes to the platform layer on the next line, so the raw pointer is taken
        // first. It is good until TearDown swaps the previous side back in.
        android = fake.get();
        previous_ = platform::SetAndroidSide(std::move(fake));
    }
    void TearDown() override { platform::SetAndroidSide(std::move(previous_)); }

    // The events sent since the last call, as "kind:name[:user_group_id]".
    std::vector<std::string> Sent() {
        // Taking the events empties the fake's list, so a test can call this to discard what its
        // set-up caused. The group id is appended when the parameters carry one, which is why the
        // attribution entries compare as kind and name alone.
        std::vector<std::string> sent;
        for (const auto& event : android->TakeEvents()) {
            std::string entry = event.kind + ":" + event.name;
            const auto params = platform::ParamsJson(event.params);
            if (params.contains("user_group_id")) {
                entry += ":" + params["user_group_id"].get<std::string>();
            }
            sent.push_back(entry);
        }
        return sent;
    }
    static std::string Attribution(std::string_view token) {
        return "attribution:" + std::string(token);
    }

    test::GameWorld world_;
    test::AdsDouble ads_;
    // Follows the double it installs, so the handle goes away before the object it refers to.
    ServiceHandle<Ads> adsInstalled_ = Install<Ads>(ads_);
    platform::FakeAndroidSide* android = nullptr;
    std::unique_ptr<platform::AndroidSide> previous_;
};

TEST(UserGroupOf, TheGroupFollowsEitherCounterAcrossItsThresholds) {
    struct Case {
        std::int32_t shown;
        std::int32_t clicks;
        UserGroup group;
    };
    // The rows sit on both sides of each threshold: displays change group at 11, 21 and 83, clicks
    // at 7, 12 and 32. Whichever counter gives the higher group decides, so 21 displays with no
    // clicks is already B, while 20 with 11 clicks is still C.
    const Case cases[] = {
        {0, 0, UserGroup::D},  {10, 6, UserGroup::D},    {11, 0, UserGroup::C},
        {0, 7, UserGroup::C},  {20, 11, UserGroup::C},   {21, 0, UserGroup::B},
        {0, 12, UserGroup::B}, {82, 31, UserGroup::B},   {83, 0, UserGroup::A},
        {0, 32, UserGroup::A}, {500, 500, UserGroup::A},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserGroupHelper::GroupOf(c.shown, c.clicks), c.group)
            << c.shown << " shown, " << c.clicks << " clicks";
    }
}

// With no group stored yet, even the lowest one counts as a change, so the first write reports D
// and stores it. The second write finds D stored and stays silent.
TEST_F(UserGroupTest, ANewPlayersFirstWriteReportsD) {
    UserGroupHelper::AdShownTimes(1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"analytics:user_group:D",
                                                Attribution(UsageConst::user_group_d)}));
    EXPECT_EQ(PersistenDataHelper::GetString(prefkeys::CURRENT_USER_GROUP), "D");
    UserGroupHelper::AdShownTimes(2);
    EXPECT_TRUE(Sent().empty()) << "a write that leaves the group records nothing";
}

// Every rise, one display or one click at a time, as the ad manager writes the counters.
TEST_F(UserGroupTest, EachRiseIsReportedOnceOnTheWriteThatCausesIt) {
    UserGroupHelper::AdShownTimes(10);
    UserGroupHelper::AdClickTimes(6);
    // Throws away the D report of the set-up. Both counters now stand at their last value inside
    // D, so one more display or click is enough to rise.
    Sent();
    ASSERT_EQ(UserGroupHelper::GetUserGroupName(), "D");

    struct Step {
        bool click;  // else a display
        std::vector<std::string> sent;
        int interstitialLoads;
    };
    // The display takes the count from 10 to 11 and enters C. Five clicks, 7 to 11, stay there;
    // the sixth reaches 12 and enters B. The load figure is a running total, so it stays at 1 on
    // the last step.
    const std::vector<Step> steps = {
        {false, {"analytics:user_group:C", Attribution(UsageConst::user_group_c)}, 0},
        {true, {}, 0},
        {true, {}, 0},
        {true, {}, 0},
        {true, {}, 0},
        {true, {}, 0},
        {true, {"analytics:user_group:B", Attribution(UsageConst::user_group_b)}, 1},
        {false, {}, 1},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].click) {
            UserGroupHelper::AdClickTimes(UserGroupHelper::AdClickTimes() + 1);
        } else {
            UserGroupHelper::AdShownTimes(UserGroupHelper::AdShownTimes() + 1);
        }
        EXPECT_EQ(Sent(), steps[i].sent) << "step " << i;
        EXPECT_EQ(ads_.interstitialLoads, steps[i].interstitialLoads) << "step " << i;
    }
    EXPECT_EQ(UserGroupHelper::AdShownTimes(), 12);
    EXPECT_EQ(UserGroupHelper::AdClickTimes(), 12);

    // Goes from 12 clicks straight to 32, the first value of A.
    UserGroupHelper::AdClickTimes(32);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"analytics:user_group:A",
                                                Attribution(UsageConst::user_group_a)}));
    EXPECT_EQ(ads_.interstitialLoads, 1) << "only entering B loads one";
}

TEST_F(UserGroupTest, TheCountersLiveInTheStoreAndAStoredGroupIsNotReportedAgain) {
    // Written straight to the store, past the helper, as if left by an earlier session. 20
    // displays and the stored C agree, so the click below has no change to report.
    PersistenDataHelper::SetInt(prefkeys::USER_GROUP_AD_SHOWN_TIMES, 20);
    PersistenDataHelper::SetString(prefkeys::CURRENT_USER_GROUP, "C");
    EXPECT_EQ(UserGroupHelper::GetUserGroup(), UserGroup::C);
    UserGroupHelper::AdClickTimes(1);
    EXPECT_TRUE(Sent().empty());
    UserGroupHelper::AdShownTimes(21);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"analytics:user_group:B",
                                                Attribution(UsageConst::user_group_b)}));
    // Reads the counter by its key from the world's own store, to show that the helper's write
    // reached it.
    EXPECT_EQ(world_.store().GetInt(std::string(prefkeys::USER_GROUP_AD_SHOWN_TIMES)), 21);
}

TEST_F(UserGroupTest, TheBonusCreatureTypeIsTheCampaignsAndMarksAnOrganicPlayer) {
    // Without the campaign flag the first read also writes "0" under the bonus key.
    EXPECT_EQ(ABTestManager::GetBonusDogType(), ABTestManager::BonusDogType::Default);
    EXPECT_EQ(PersistenDataHelper::GetString(prefkeys::kBonusAwardDogV2Value), "0");

    // The key left by the first read is removed, so that the last check can tell whether the
    // campaign branch writes it again. It does not.
    world_.store().DeleteKey(std::string(prefkeys::kBonusAwardDogV2Value));
    PersistenDataHelper::SetInt(prefkeys::KEY_NON_ORGANIC_CAMPAINUSER, 1);
    EXPECT_EQ(ABTestManager::GetBonusDogType(), ABTestManager::BonusDogType::Exp2_1);
    EXPECT_FALSE(world_.store().HasKey(std::string(prefkeys::kBonusAwardDogV2Value)));
}

TEST_F(UserGroupTest, TheChipEntranceWaitsForACampaignPlayersEndedLaunchPage) {
    test::LaunchPageDouble launch;
    const auto installed = Install<LaunchPage>(launch);
    struct Case {
        bool campaign;
        bool ended;
        std::int32_t seconds;
    };
    // The full truth table: the 30 seconds need both the campaign flag and an ended launch page,
    // and the other three rows give 0. The service and store are shared by the rows, so each one
    // sets both inputs.
    const Case cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 0}, {true, true, 30}};
    for (const Case& c : cases) {
        PersistenDataHelper::SetInt(prefkeys::KEY_NON_ORGANIC_CAMPAINUSER, c.campaign ? 1 : 0);
        launch.ended = c.ended;
        EXPECT_EQ(ABTestManager::GetNewChipEntranceSecond(), c.seconds)
            << c.campaign << " " << c.ended;
    }
}

}  // namespace
}  // namespace wumble
