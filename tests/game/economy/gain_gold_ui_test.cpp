#include "game/economy/gain_gold_ui.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/board/merge_house.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "tests/game/economy/economy_test_support.hpp"

namespace wumble::testing {
namespace {

class GainGoldUITest : public EconomyFixture {
  protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        EconomySeams& seams = EconomySeams::Instance();
        seams.RemoteConfigManager.shouldShowEvaluateDialog = [this] { return ratingAllowed; };
        seams.EvaluateDialog.Open = [this] { log.calls.push_back("rating"); };
        seams.TrailEffect.Show = [this] { log.calls.push_back("trail"); };
        seams.InterAdDelegate.TryShowInterAfterCashGain = [this](std::function<void()> onClose) {
            log.calls.push_back("interstitial");
            if (onClose) {
                onClose();
            }
        };
        seams.HollowHandUI.Show = [this](std::string_view name) {
            log.calls.push_back("hand " + std::string(name));
        };
        engine::GameObject& root = scene->CreateObject("Canvas");
        engine::GameObject& object = root.CreateChild("GainGoldUI");
        object.SetActive(false);
        dialog = &object.AddComponent<GainGoldUI>();
        dialog->winText = &object.CreateChild("Win").AddComponent<engine::Text>();
        dialog->titleText = &object.CreateChild("Title").AddComponent<engine::Text>();
        dialog->balanceText = &object.CreateChild("Balance").AddComponent<engine::Text>();
        dialog->lightImage = &object.CreateChild("Light");
        ledger = &root.CreateChild("CoinDataManager").AddComponent<CoinDataManager>();
    }

    void TearDown() override {
        BoardTweens().KillAll();
        EconomyFixture::TearDown();
    }

    bool ratingAllowed = false;
    GainGoldUI* dialog = nullptr;
    CoinDataManager* ledger = nullptr;
};

TEST_F(GainGoldUITest, OpeningFillsTheTextsAndRecordsTheGain) {
    ledger->addCoinDirectly(20.0f);
    city->currentCity().discover = 6;
    dialog->OpenGainGoldUI(1.5f);
    EXPECT_TRUE(dialog->gameObject().activeSelf());
    EXPECT_EQ(dialog->winText->text(), "Win " + StaticDataGetter::CurrencyConversion(1.5f));
    EXPECT_EQ(dialog->titleText->text(), "Random Rewards");
    EXPECT_EQ(dialog->balanceText->text(), StaticDataGetter::CurrencyConversion(20.0f));
    ASSERT_EQ(log.analytics.size(), 1u);
    EXPECT_EQ(log.analytics[0].name, "Velmora_coin_get");
    EXPECT_EQ(
        log.analytics[0].params,
        (EconomyAnalyticsParams{{"record", "1.50"}, {"level", "6"}, {"type", "random_reward"}}));
}

TEST_F(GainGoldUITest, LightTurnsOnceEveryFourSeconds) {
    dialog->OpenGainGoldUI(1.0f);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) {
        Frame(dt);
        BoardTweens().Step(dt, dt);
    }
    EXPECT_NEAR(dialog->lightImage->transform().rotation(), -90.0f, 3.0f);
    for (int i = 0; i < 60 * 4; ++i) {
        Frame(dt);
        BoardTweens().Step(dt, dt);
    }
    // Five seconds: one full turn and a quarter of the next.
    EXPECT_NEAR(dialog->lightImage->transform().rotation(), -90.0f, 3.0f);
}

TEST_F(GainGoldUITest, ClaimChoosesRatingInterstitialOrGuide) {
    const std::int64_t nowSeconds = kStartMs / 1000;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        store().DeleteKey("starLevels");
        store().DeleteKey("timeMark");
        store().DeleteKey("kHasShownGainGoldDialogBefore");
        if (c.starLevels >= 0) {
            store().SetInt("starLevels", c.starLevels);
        }
        if (c.timeMark != "-") {
            store().SetString("timeMark", c.timeMark);
        }
        ratingAllowed = c.ratingAllowed;
        city->currentCity().discover = c.discover;
        dialog->OpenGainGoldUI(1.0f);
        dialog->OnClaimButton();
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_FALSE(dialog->gameObject().activeSelf());
        EXPECT_EQ(store().GetInt("kHasShownGainGoldDialogBefore"), 1);
        // The rating dialog's keys are read, never created.
        EXPECT_EQ(store().HasKey("timeMark"), c.timeMark != "-");
    }
}

}  // namespace
}  // namespace wumble::testing
