#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/economy/economy_seams.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace wumble::testing {
namespace {

constexpr std::string_view kClaimPath = "GainGoldUI/Frame/ClaimButton";

// The main scene's Random Rewards dialog, its seams recording what a claim asks for.
class GainGoldClaim : public BoardScene {
  protected:
    void SetUp() override {
        BoardScene::SetUp();
        EconomySeams& seams = EconomySeams::Instance();
        seams = EconomySeams{};
        seams.RemoteConfigManager.shouldShowEvaluateDialog = [this] { return ratingAllowed; };
        seams.EvaluateDialog.Open = [this] { calls.emplace_back("rating"); };
        seams.TrailEffect.Show = [this] { calls.emplace_back("trail"); };
        seams.InterAdDelegate.TryShowInterAfterCashGain = [this](std::function<void()> onClose) {
            calls.emplace_back("interstitial");
            if (onClose) {
                onClose();
            }
        };
        seams.HollowHandUI.Show = [this](std::string_view name) {
            calls.push_back("hand " + std::string(name));
        };
        Build();
        dialog = root().Find("GainGoldUI")->GetComponent<GainGoldUI>();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        EconomySeams::Instance() = EconomySeams{};
        BoardScene::TearDown();
    }

    // Taps the claim button at its centre through the pointer.
    void TapClaim() {
        const engine::GameObject* claim = root().Find(kClaimPath);
        ASSERT_NE(claim, nullptr);
        ASSERT_TRUE(claim->activeInHierarchy());
        Tap(claim->transform().WorldCenter());
    }

    bool ratingAllowed = false;
    GainGoldUI* dialog = nullptr;
    std::vector<std::string> calls;
};

TEST_F(GainGoldClaim, TappingClaimClosesAndAsksForTheRatingInterstitialOrGuide) {
    const std::int64_t nowSeconds = engine::Clock::Instance().NowUtcSeconds();
    struct Case {
        const char* name;
        bool ratingAllowed;
        std::int32_t discover;
        std::int32_t starLevels;  // −1: absent
        std::string timeMark;     // "-": absent
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"no rating, early player", false, 2, -1, "-", {"interstitial", "trail", "hand CashOut"}},
        {"no rating, later player", false, 3, -1, "-", {"interstitial", "trail"}},
        {"rating allowed but discovery too low", true, 3, -1, "-", {"interstitial", "trail"}},
        {"never rated", true, 4, -1, "-", {"rating", "trail"}},
        {"rated five stars", true, 4, 1, "-", {"interstitial"}},
        {"asked less than a day ago",
         true,
         5,
         3,
         std::to_string(nowSeconds - 86'399),
         {"interstitial"}},
        {"asked a day ago", true, 5, 3, std::to_string(nowSeconds - 86'400), {"rating", "trail"}},
        // The later button stores a blank followed by the seconds.
        {"stored mark, asked less than a day ago",
         true,
         5,
         0,
         " " + std::to_string(nowSeconds - 86'399),
         {"interstitial"}},
        {"stored mark, asked a day ago",
         true,
         5,
         0,
         " " + std::to_string(nowSeconds - 86'400),
         {"rating", "trail"}},
        {"blank only", true, 5, 3, " ", {}},
        {"unreadable mark", true, 5, 3, "yesterday", {}},
    };
    engine::PrefStore& store = engine::Prefs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        store.DeleteKey("starLevels");
        store.DeleteKey("timeMark");
        store.DeleteKey("kHasShownGainGoldDialogBefore");
        if (c.starLevels >= 0) {
            store.SetInt("starLevels", c.starLevels);
        }
        if (c.timeMark != "-") {
            store.SetString("timeMark", c.timeMark);
        }
        ratingAllowed = c.ratingAllowed;
        record().discover = c.discover;
        dialog->OpenGainGoldUI(1.0f);
        Frames(1);
        TapClaim();
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(dialog->gameObject().activeSelf());
        EXPECT_EQ(store.GetInt("kHasShownGainGoldDialogBefore"), 1);
        // The rating dialog's keys are read, never created.
        EXPECT_EQ(store.HasKey("timeMark"), c.timeMark != "-");
    }
}

}  // namespace
}  // namespace wumble::testing
