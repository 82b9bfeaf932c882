/*
 * Drives the coin label and the income label frame by frame and reads the text they show. The coin
 * label follows the ledger's coins by looking at them every third frame: a rise is rolled up in
 * steps, a fall is shown at once. The income label instead waits for board events and works out
 * its rate on the frame after one. Tests set the coins field or the city's slots directly, then
 * run frames to let the labels catch up.
 */
#include "game/economy/currency_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/scene/game_object.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "tests/game/economy/economy_test_support.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

TEST(LongCoinTextTest, GroupedBelowAMillionShortFromThere) {
    struct Case {
        std::int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {123'456, "123,456"},
        {999'999, "999,999"},
        {1'000'000, "1.00M"},
        {45'678'901, "45.6M"},
        {std::numeric_limits<std::int64_t>::max(), "9.22Qi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CurrencyText::SetLongCoinText(c.value), c.text) << c.value;
    }
}

class CurrencyTextTest : public EconomyFixture {
  protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        // The ledger is created before any label, so a label finds its coins from the first frame.
        ledger = &scene->CreateObject("CurrencyManager").AddComponent<CurrencyManager>();
    }

    CurrencyText& CreateLabel(CurrencyText::CurrencyType type) {
        engine::GameObject& object = scene->CreateObject("CoinText");
        text = &object.AddComponent<engine::Text>();
        CurrencyText& label = object.AddComponent<CurrencyText>();
        // The type is set after the component is added but before a frame runs, so the first shown
        // value already has the right form.
        label.currencyType = type;
        return label;
    }

    CurrencyManager* ledger = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(CurrencyTextTest, RisingCoinsRollInFortyStepsAndEndExactly) {
    ledger->coins = 100;
    CurrencyText& label = CreateLabel(CurrencyText::CurrencyType::Long);
    Run(0.1);
    EXPECT_EQ(text->text(), "100");  // the first value is shown at once
    // A rise of 100 over 40 steps is 2.5 a step, cut to 2 in whole coins.
    ledger->coins = 200;
    std::vector<std::string> shown;
    // The limit of 240 frames makes a stalled roll fail at the size check below instead of looping
    // forever.
    for (int frame = 0; frame < 60 * 4 && shown.size() < 40; ++frame) {
        Frame();
        if (shown.empty() || shown.back() != text->text()) {
            // Frames that still show the starting value are skipped, so the list holds only the
            // steps of the roll.
            if (text->text() != "100") {
                shown.push_back(text->text());
            }
        }
    }
    EXPECT_EQ(label.RollTimes(), 40);
    EXPECT_EQ(label.CoinAddition(), 2);
    // This must stop the test on failure, since back() on an empty list is undefined.
    ASSERT_EQ(shown.size(), 40u);
    // The first 39 steps run from 102 to 178; the last is checked apart because it breaks the
    // pattern.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        EXPECT_EQ(shown[i], std::to_string(102 + 2 * i));
    }
    // 100 + 40 × 2 would be 180: the last step shows the target itself.
    EXPECT_EQ(shown.back(), "200");
    Run(0.5);
    EXPECT_EQ(text->text(), "200");
}

TEST_F(CurrencyTextTest, SmallRiseTakesOneStepPerCoin) {
    ledger->coins = 1000;
    CurrencyText& label = CreateLabel(CurrencyText::CurrencyType::Long);
    Run(0.1);
    // With a rise below 40 the number of steps is the rise itself, so no step adds zero: 3 coins
    // take 3 steps of 1.
    ledger->coins = 1003;
    Run(1.0);
    EXPECT_EQ(label.RollTimes(), 3);
    EXPECT_EQ(label.CoinAddition(), 1);
    EXPECT_EQ(text->text(), "1,003");
}

TEST_F(CurrencyTextTest, FallingCoinsJumpAtOnceAndStopARoll) {
    ledger->coins = 100;
    CurrencyText& label = CreateLabel(CurrencyText::CurrencyType::Long);
    Run(0.1);
    ledger->coins = 10'000;
    Run(0.5);  // part of the roll
    EXPECT_TRUE(label.Rolling());
    ledger->coins = 50;
    Run(0.05);  // three frames: one check
    EXPECT_EQ(text->text(), "50");
    EXPECT_FALSE(label.Rolling());
    // Three more seconds give a leftover roll time to write over the 50, which would show that the
    // fall had not ended it.
    Run(3.0);
    EXPECT_EQ(text->text(), "50");
}

TEST_F(CurrencyTextTest, LabelHiddenDuringARollShowsTheTargetWhenShownAgain) {
    ledger->coins = 100;
    CurrencyText& label = CreateLabel(CurrencyText::CurrencyType::Long);
    Run(0.1);
    ledger->coins = 5000;
    Run(0.3);
    label.gameObject().SetActive(false);
    Run(0.5);
    label.gameObject().SetActive(true);
    // No frame runs between showing the label and this check, so the text has to be brought up to
    // date by the activation itself.
    EXPECT_EQ(text->text(), "5,000");
}

TEST_F(CurrencyTextTest, ShortFormShowsTheSuffixEveryThirdFrame) {
    ledger->coins = 12'345;
    CreateLabel(CurrencyText::CurrencyType::Short);
    Run(0.1);
    EXPECT_EQ(text->text(), "12.3K");
    ledger->coins = 0;
    // 0.1 s is six frames, enough to hold a check whatever the label's place in its three-frame
    // cycle.
    Run(0.1);
    EXPECT_EQ(text->text(), "0");
}

class IncreaseTextTest : public EconomyFixture {
  protected:
    IncreaseText& CreateLabel() {
        engine::GameObject& object = scene->CreateObject("IncreaseText");
        text = &object.AddComponent<engine::Text>();
        return object.AddComponent<IncreaseText>();
    }
    // Building ids are 10000 plus the level, and the second argument marks the building as
    // unpacked, which it must be to earn.
    void PlaceOpen(std::int32_t slot, std::int32_t level) {
        city->SetBuilding(slot, std::make_shared<Building>(10000 + level, true, ChestType::normal));
    }

    engine::Text* text = nullptr;
};

TEST_F(IncreaseTextTest, RefreshedByTheBoardEventsOnly) {
    CreateLabel();
    Frame();
    EXPECT_EQ(text->text(), "0/s");  // the new city's two guide boxes are still packed
    struct Step {
        std::int32_t level;  // placed in slot 10 before the event
        EventName event;
        const char* shown;
    };
    // P(1) = 5 → 2/s; P(3) = 20 → 8/s; P(10) = trunc(5 × 2.001^9) = 2571 → 1028/s.
    const Step steps[] = {
        {1, EventDefine::MergeHouse, "2/s"},          {3, EventDefine::OpenHouse, "8/s"},
        {10, EventDefine::IncreaseChange, "1.02K/s"}, {1, EventDefine::SellBuilding, "2/s"},
        {3, EventDefine::CityChange, "8/s"},
    };
    for (const Step& s : steps) {
        // Each step reuses slot 10 with a level unlike the one before, so a stale text and a fresh
        // one always differ. The frame before the event shows that placing a building alone
        // changes nothing.
        PlaceOpen(10, s.level);
        Frame();
        EXPECT_NE(text->text(), s.shown) << "refreshed without an event: " << s.event.Name();
        EventManager::Instance().DispatchEvent(s.event);
        Frame();
        EXPECT_EQ(text->text(), s.shown) << s.event.Name();
    }
}

TEST_F(IncreaseTextTest, CountsTheHouseWhoseOpeningWasAnnounced) {
    CreateLabel();
    Frame();
    // A piece announces its opening while its building is still packed, then unpacks it.
    auto box = std::make_shared<Building>(10003, false, ChestType::normal);
    city->SetBuilding(10, box);
    EventManager::Instance().DispatchEvent(EventDefine::OpenHouse, nullptr, nullptr);
    box->isUnpacked = true;
    // The event only asks for a refresh; the rate is read on this frame, when the box is already
    // open. Working it out during the dispatch would have missed the house.
    Frame();
    EXPECT_EQ(text->text(), "8/s");
}

TEST_F(IncreaseTextTest, DoubledWhileDoubleIncomeRuns) {
    PlaceOpen(0, 3);
    PlaceOpen(1, 3);
    test::BoostsDouble boosts;
    boosts.doubleCoin = true;
    const auto boostsInstalled = Install<Boosts>(boosts);
    bool& doubled = boosts.doubleCoin;
    IncreaseText& label = CreateLabel();
    Frame();
    // Two level 3 houses earn 8/s each, so 16/s is doubled to 32/s.
    EXPECT_EQ(text->text(), "32/s");
    doubled = false;
    // A direct call updates the text at once, with no event and no frame, and reads the boost
    // afresh.
    label.Refresh();
    EXPECT_EQ(text->text(), "16/s");
}

}  // namespace
}  // namespace wumble::testing
