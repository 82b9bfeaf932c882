// The testers' user-group overlay: opened through the router, quiet until the launch page has
// ended, then refreshed at most once a second.
#include "game/config/user_group_panel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/config/ab_test.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/ui/router_manager.hpp"
#include "tests/game/config/config_fixture.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble {
namespace {

// Builds on the config screen fixture, whose runtime steps the frames, and adds a launch page
// double whose end the tests decide.
class UserGroupPanelTest : public testing::ConfigScreenTest {
  protected:
    // A failed open is recorded without stopping the test, and null comes back when the root
    // object or its component is missing, so callers assert the pointer before using it.
    UserGroupPanel* Open() {
        EXPECT_TRUE(RouterManager::Open(UserGroupPanel::kScreenId));
        engine::GameObject* root = runtime_.scene().Find("UserGroupPanel");
        return root != nullptr ? root->GetComponent<UserGroupPanel>() : nullptr;
    }
    std::string Shown(UserGroupPanel& panel) { return panel.groupText->text(); }

    test::LaunchPageDouble launch_;
    // Declared after the double, so it is destroyed first, while the double still exists.
    ServiceHandle<LaunchPage> launchInstalled_ = Install<LaunchPage>(launch_);
};

TEST_F(UserGroupPanelTest, StartsAtTheLaunchPagesEndAndRefreshesAtMostOnceASecond) {
    UserGroupPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    Frames(3);
    EXPECT_EQ(Shown(*panel), "") << "nothing before the launch page ends";

    EventManager::Instance().DispatchEvent(EventDefine::LaunchPageFinish);
    Frames(1);
    EXPECT_EQ(Shown(*panel), "User Group: D\nAd Shown: 0\nAd Click: 0")
        << "the first comes at once";

    // 11 displays are the lowest count of group C; the 2 clicks alone would leave D.
    UserGroupHelper::AdShownTimes(11);
    UserGroupHelper::AdClickTimes(2);
    // The two steps bracket the refresh: the old text still stands after 50 more frames and the
    // new one is there by 65.
    Frames(50);
    EXPECT_EQ(Shown(*panel), "User Group: D\nAd Shown: 0\nAd Click: 0");
    Frames(15);
    EXPECT_EQ(Shown(*panel), "User Group: C\nAd Shown: 11\nAd Click: 2");

    EXPECT_EQ(Open(), panel) << "a second opening shows the same overlay";
}

TEST_F(UserGroupPanelTest, OpenedAfterTheLaunchPageEndedItShowsAtOnce) {
    // No finish event is sent here, so the panel has to learn from the service itself that the
    // launch page has ended.
    launch_.ended = true;
    UserGroupHelper::AdClickTimes(12);
    UserGroupPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    Frames(1);
    EXPECT_EQ(Shown(*panel), "User Group: B\nAd Shown: 0\nAd Click: 12");
}

}  // namespace
}  // namespace wumble
