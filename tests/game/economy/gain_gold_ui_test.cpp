/*
 * Opens the reward dialog over a ledger with a known balance and checks its texts, the analytics
 * event it raises and the turning light behind it. The fixture wires the dialog's text and image
 * fields by hand, as the dialog needs them when it opens. The light runs on the board's tweens,
 * which have to be stepped beside the scene's frames.
 */
#include "game/economy/gain_gold_ui.hpp"

#include <gtest/gtest.h>

#include <string>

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
        engine::GameObject& root = scene->CreateObject("Canvas");
        engine::GameObject& object = root.CreateChild("GainGoldUI");
        // The object starts inactive, so the activeSelf check after opening proves that the dialog
        // switched itself on.
        object.SetActive(false);
        dialog = &object.AddComponent<GainGoldUI>();
        dialog->winText = &object.CreateChild("Win").AddComponent<engine::Text>();
        dialog->titleText = &object.CreateChild("Title").AddComponent<engine::Text>();
        dialog->balanceText = &object.CreateChild("Balance").AddComponent<engine::Text>();
        dialog->lightImage = &object.CreateChild("Light");
        ledger = &root.CreateChild("CoinDataManager").AddComponent<CoinDataManager>();
    }

    void TearDown() override {
        // Tweens that move the light are ended while the dialog still exists; the base TearDown
        // resets the scene.
        BoardTweens(dialog->gameObject()).KillAll();
        EconomyFixture::TearDown();
    }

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
    // Exactly one event also shows that adding the 20 directly to the ledger raised none. The
    // check must stop the test, as the next lines index the list.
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
        BoardTweens(dialog->gameObject()).Step(dt, dt);
    }
    // A turn in four seconds is 90 degrees a second, or 1.5 a frame, so the tolerance of 3 allows
    // two frames of drift.
    EXPECT_NEAR(dialog->lightImage->transform().rotation(), -90.0f, 3.0f);
    for (int i = 0; i < 60 * 4; ++i) {
        Frame(dt);
        BoardTweens(dialog->gameObject()).Step(dt, dt);
    }
    // Five seconds: one full turn and a quarter of the next.
    EXPECT_NEAR(dialog->lightImage->transform().rotation(), -90.0f, 3.0f);
}

}  // namespace
}  // namespace wumble::testing
