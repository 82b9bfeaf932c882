// The callers that waited for the ad manager, on the main scene with the ad objects: the cash
// dialog's claim asks for its interstitial, which shows over the scene until its close button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/pref_store.hpp"
#include "game/ads/ads.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/services/experiments.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "platform/ads/ad_sdk.hpp"
#include "platform/ads/simulated_ad_network.hpp"
#include "tests/game/board/board_fixture.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

// The main scene with the ad objects over a simulated network of the test's own; the screens
// the claim opens are noted.
class CashClaimWithAds : public BoardScene {
  protected:
    void SetUp() override {
        BoardScene::SetUp();
        auto network = std::make_unique<platform::SimulatedAdNetwork>();
        network_ = network.get();
        previous_ = platform::SetAdNetwork(std::move(network));
        // These preferences describe a campaign player who has started the game before, and are
        // written before the ad objects exist.
        engine::Prefs().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
        engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
        launch_.ended = true;
        launchInstalled_.Reset(launch_);
        experimentsInstalled_.Reset(experiments);
        screensInstalled_.Reset(screens_);
        Build();
        // The ad objects join the scene after Build; the second that follows gives their first
        // loads time to answer.
        ads::BuildAdObjects(runtime().scene());
        Advance(1.0f);
    }
    void TearDown() override {
        // The board scene is torn down while the doubles are still installed. They then end in the
        // reverse order of their installation, and the previous network returns last.
        BoardScene::TearDown();
        screensInstalled_.End();
        experimentsInstalled_.End();
        launchInstalled_.End();
        platform::SetAdNetwork(std::move(previous_));
    }

    void TapAt(std::string_view path) {
        const std::vector<engine::GameObject*> found = runtime().scene().FindAll(path);
        // Exactly one match is required, since with two objects on the same path the tap could
        // land on the wrong one.
        ASSERT_EQ(found.size(), 1u) << path;
        const engine::GameObject* object = found.front();
        ASSERT_TRUE(object->activeInHierarchy()) << path;
        Tap(object->transform().WorldCenter());
    }

    test::ExperimentsDouble experiments;
    std::vector<std::string> opened;
    platform::SimulatedAdNetwork* network_ = nullptr;

  private:
    // Notes the id of each requested screen and reports success without building anything. It
    // writes into the fixture's list by reference, so the test can read and clear that list
    // directly.
    struct Noted final : Screens {
        std::vector<std::string>& opened;
        explicit Noted(std::vector<std::string>& o) : opened(o) {}
        bool Open(std::string_view id, const ScreenArgs& /*args*/) override {
            opened.emplace_back(id);
            return true;
        }
    };
    std::unique_ptr<platform::AdSdk> previous_;
    test::LaunchPageDouble launch_;
    // Binds to `opened`, which is declared earlier and therefore already constructed here and
    // destroyed later.
    Noted screens_{opened};
    ServiceHandle<LaunchPage> launchInstalled_;
    ServiceHandle<Experiments> experimentsInstalled_;
    ServiceHandle<Screens> screensInstalled_;
};

TEST_F(CashClaimWithAds, AGroupBPlayersClaimShowsTheInterstitialAndTheTrailFollowsItsClose) {
    struct Case {
        UserGroup group;
        bool interstitial;
    };
    // Both groups run in the same scene, one after the other, which is why the noted screens are
    // cleared at the start of each round and the interstitial is closed before the next.
    for (const Case c : {Case{UserGroup::B, true}, Case{UserGroup::C, false}}) {
        SCOPED_TRACE(UserGroupName(c.group));
        experiments.group = c.group;
        opened.clear();
        root().Find("GainGoldUI")->GetComponent<GainGoldUI>()->OpenGainGoldUI(1.0f);
        Frames(2);
        TapAt("GainGoldUI/Frame/ClaimButton");
        // This check is fatal because the group B branch goes on to read the showing ad.
        ASSERT_EQ(network_->isShowing(), c.interstitial);
        if (!c.interstitial) {
            EXPECT_EQ(opened, std::vector<std::string>{std::string(ScreenId::TrailEffect)})
                << "without an interstitial the trail comes at once";
            continue;
        }
        EXPECT_EQ(network_->showing()->placement, "orchel_merge_cash_claim_F");
        EXPECT_TRUE(opened.empty()) << "the trail waits for the interstitial's close";
        // Runs 306 frames so that the close button is active by the time TapAt demands it.
        Advance(5.1f);
        TapAt("SimulatedAd/Close");
        EXPECT_FALSE(network_->isShowing());
        EXPECT_EQ(opened, std::vector<std::string>{std::string(ScreenId::TrailEffect)});
        Advance(1.0f);
    }
}

}  // namespace
}  // namespace wumble::testing
