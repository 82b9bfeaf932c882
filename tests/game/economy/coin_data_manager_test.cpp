/*
 * Tests the cash ledger: what a merge pays and out of which budget, how the balance is kept
 * between 0 and the cap of 299, and how play days are counted. The formulas are checked first from
 * tables. The fixture then builds a ledger in a scene, raises merge events and watches the
 * preference store, the events sent back and the log of syncs, analytics and fortune calls. Cap
 * and balance are read at start-up, so tests about them write the store before CreateLedger, while
 * tests that need a certain budget overwrite it afterwards.
 */
#include "game/economy/coin_data_manager.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/ui/graphic.hpp"
#include "game/board/building.hpp"
#include "game/board/merge_house.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/services/records.hpp"
#include "tests/game/economy/economy_test_support.hpp"

namespace wumble::testing {
namespace {

TEST(MergeCashFormulaTest, FirstDiscoveryCurve) {
    struct Case {
        std::int32_t level;
        std::int32_t draw;
        const char* cash;
    };
    // At level 2 the draw picks one of two amounts, 0 to 49 the lower and 50 to 99 the higher. The
    // curve does not fall all the way: level 49 gives 1.70 even at draw 99, while level 50 gives
    // 1.97 at draw 0. Amounts are compared as text with two decimals, which hides float noise.
    const Case cases[] = {
        {2, 0, "13.12"}, {2, 49, "13.12"}, {2, 50, "13.39"}, {2, 99, "13.39"},
        {3, 10, "9.11"}, {3, 90, "9.30"},  {10, 0, "6.83"},  {10, 99, "6.97"},
        {11, 0, "5.34"}, {50, 0, "1.97"},  {49, 99, "1.70"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::format::Fixed2(FirstBuildCash(c.level, c.draw)), c.cash)
            << "level " << c.level << " draw " << c.draw;
    }
}

TEST(MergeCashFormulaTest, OtherMergeCurveFallsWithTheRewardCount) {
    struct Case {
        std::int32_t level;
        std::int32_t count;
        std::int32_t draw;
        const char* cash;
    };
    // For level 3 at draw 0 the amount drops from 2.25 at count 1 to 1.58 at count 10 and is below
    // zero by count 5000. The formula itself has no lower bound.
    const Case cases[] = {
        {3, 1, 0, "2.25"},  {3, 1, 99, "2.30"},   {4, 1, 0, "1.84"},     {4, 1, 99, "1.88"},
        {3, 10, 0, "1.58"}, {8, 100, 50, "0.75"}, {3, 5000, 0, "-0.25"},  // the caller replaces
                                                                          // values of 0 and below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::format::Fixed2(NotFirstBuildCash(c.level, c.count, c.draw)), c.cash)
            << "level " << c.level << " count " << c.count << " draw " << c.draw;
    }
}

// Near 299 neighbouring floats lie about 0.00003 apart, so one step still counts as equal while
// 0.01 does not. The tolerance shrinks with the values, which makes even 1e-30 differ from 0, and
// NaN equals nothing. maxOrEqual asks whether the first value is at least the second.
TEST(ApproximatelyTest, SinglePrecisionTolerance) {
    EXPECT_TRUE(Approximately(299.0f, 299.0f));
    EXPECT_TRUE(Approximately(299.0f, std::nextafter(299.0f, 300.0f)));
    EXPECT_FALSE(Approximately(299.0f, 299.01f));
    EXPECT_TRUE(Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Approximately(0.0f, 1e-30f));
    EXPECT_FALSE(Approximately(std::nanf(""), 299.0f));
    EXPECT_TRUE(CoinDataManager::maxOrEqual(300.0f, 299.0f));
    EXPECT_TRUE(CoinDataManager::maxOrEqual(299.0f, 299.0f));
    EXPECT_FALSE(CoinDataManager::maxOrEqual(298.9f, 299.0f));
}

// Listens to the two events the ledger raises and keeps what they carry, so a test can raise a
// merge and read the outcome on the next line.
class CoinDataManagerTest : public EconomyFixture {
  protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        connections_.push_back(EventManager::Instance().Connect(
            EventDefine::MergeNewWumbleCash,
            EventHandler::Bind<&CoinDataManagerTest::OnNewCash>(*this)));
        connections_.push_back(EventManager::Instance().Connect(
            EventDefine::AddUserCash, EventHandler::Bind<&CoinDataManagerTest::OnAddCash>(*this)));
    }
    void TearDown() override {
        // The handlers are bound to this fixture, so they are disconnected before the base tears
        // down and before the object goes away.
        connections_.clear();
        EconomyFixture::TearDown();
    }

    // The ledger with its label and dialog, started.
    CoinDataManager& CreateLedger() {
        engine::GameObject& root = scene->CreateObject("Canvas");
        engine::GameObject& dialog = root.CreateChild("GainGoldUI");
        // Closed to begin with, so an active dialog later on means that the ledger opened it.
        dialog.SetActive(false);
        gainGold = &dialog.AddComponent<GainGoldUI>();
        label = &root.CreateChild("CashText").AddComponent<engine::Text>();
        engine::GameObject& holder = root.CreateChild("CoinDataManager");
        holder.SetActive(false);  // so the scene references are in place before Awake
        CoinDataManager& ledger = holder.AddComponent<CoinDataManager>();
        ledger.gainGoldUI = gainGold;
        ledger.coinText = label;
        holder.SetActive(true);
        // One frame lets the start-up run. Callers get a ledger that has already read the store,
        // fixed the cap and filled the budgets.
        Frame();
        return ledger;
    }

    // A piece of `level` on the board, as the merge leaves it.
    MergeHouse& Piece(std::int32_t level) {
        engine::GameObject& object = scene->CreateObject("Piece");
        object.SetActive(false);  // the piece's own start-up is not under test
        MergeHouse& house = object.AddComponent<MergeHouse>();
        // The id carries the level: Piece(2) gets id 10002, and the discovery event then reports a
        // building of level 2.
        house.Init(std::make_shared<Building>(10000 + level, true, ChestType::normal));
        return house;
    }

    // The argument lives on the stack, which works because the handlers run before DispatchEvent
    // returns.
    void RaiseMerge(MergeHouse& house, bool isDiscoverRebuild) {
        MergeHouseArg arg;
        arg.house = &house;
        arg.isDiscoverRebuild = isDiscoverRebuild;
        EventManager::Instance().DispatchEvent(EventDefine::MergeHouse, nullptr, &arg);
    }

    void OnNewCash(void* /*sender*/, const EventArgs* args) {
        const auto* discover = EventArgsAs<MergeDiscoverArgs>(args);
        ASSERT_NE(discover, nullptr);
        newCash.push_back(discover->cash);
        // -1 marks an event without a building, so a missing one shows up as a wrong level and not
        // as a crash.
        newCashLevel.push_back(discover->building != nullptr ? discover->building->level : -1);
    }
    void OnAddCash(void* /*sender*/, const EventArgs* /*args*/) { ++addUserCash; }

    // Both pointers are set by CreateLedger and follow the latest ledger. They are null until then
    // and must not be used after its canvas is destroyed.
    GainGoldUI* gainGold = nullptr;
    engine::Text* label = nullptr;
    std::vector<float> newCash;
    std::vector<std::int32_t> newCashLevel;
    int addUserCash = 0;

  private:
    std::vector<EventConnection> connections_;
};

TEST_F(CoinDataManagerTest, FirstStartFixesCapAndBudgetsOnce) {
    CoinDataManager& ledger = CreateLedger();
    EXPECT_EQ(CoinDataManager::Instance, &ledger);
    EXPECT_EQ(ledger.currentMaxCoinValue, 299.0f);
    EXPECT_EQ(store().GetFloat("kUserLTMAXValue"), 299.0f);
    // The two budgets add up to 286, so merge cash alone stays 13 below the cap of 299.
    EXPECT_EQ(store().GetFloat("kFirstBuildStock130"), 216.0f);
    EXPECT_EQ(store().GetFloat("kNotFistBuildStock130"), 70.0f);
    EXPECT_EQ(store().GetInt("kHasInitCoinRangeStock"), 1);
    EXPECT_EQ(label->text(), StaticDataGetter::CurrencyConversionNoUint(0.0f));
    // A spent budget is not refilled by a later start.
    store().SetFloat("kFirstBuildStock130", 3.0f);
    // kHasInitCoinRangeStock is already 1 here, so the second call finds the budgets set up and
    // leaves the 3 alone.
    ledger.updateMaxCoinValue();
    EXPECT_EQ(store().GetFloat("kFirstBuildStock130"), 3.0f);
}

TEST_F(CoinDataManagerTest, StoredCapIsForcedTo299) {
    struct Case {
        float storedCap;
        float balance;
    };
    // Whatever cap is stored, lower, higher or NaN, comes out as 299. The 420 case then shows the
    // balance clipped to that cap.
    const Case cases[] = {{0.0f, 10.0f},   {100.0f, 10.0f},  {299.0f, 10.0f},
                          {500.0f, 10.0f}, {299.0f, 420.0f}, {std::nanf(""), 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedCap);
        store().SetFloat("kUserLTMAXValue", c.storedCap);
        store().SetFloat("kPlayerUserCoinData", c.balance);
        CoinDataManager& ledger = CreateLedger();
        EXPECT_EQ(ledger.currentMaxCoinValue, 299.0f);
        EXPECT_EQ(store().GetFloat("kUserLTMAXValue"), 299.0f);
        // A balance above the cap is clipped at start-up without an abnormal record.
        EXPECT_EQ(ledger.currentCoinCount, std::min(c.balance, 299.0f));
        EXPECT_EQ(store().GetFloat("kPlayerUserCoinData"), std::min(c.balance, 299.0f));
        // The parent is the canvas, so label, dialog and ledger go together. Flushing at once
        // keeps the old ledger from living on beside the one of the next case.
        engine::Destroy(*ledger.gameObject().parent());
        scene->FlushDestroyed();
    }
    EXPECT_TRUE(log.analytics.empty());
}

TEST_F(CoinDataManagerTest, UnreadableBalanceCountsAsZero) {
    // Infinity counts as 0 here and is not clipped to 299: a value that is not a finite amount of
    // at least 0 is treated as no balance at all. The 0 is also written back, so the bad value
    // does not return at the next start.
    for (const float stored : {std::nanf(""), -5.0f, INFINITY}) {
        store().SetFloat("kPlayerUserCoinData", stored);
        engine::log::Capture capture;
        CoinDataManager& ledger = CreateLedger();
        EXPECT_EQ(ledger.currentCoinCount, 0.0f) << stored;
        EXPECT_EQ(store().GetFloat("kPlayerUserCoinData"), 0.0f);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "Cash balance"));
    }
}

TEST_F(CoinDataManagerTest, FirstDiscoveryPaysFromItsBudget) {
    CoinDataManager& ledger = CreateLedger();
    MergeHouse& house = Piece(2);
    RaiseMerge(house, true);
    ASSERT_EQ(newCash.size(), 1u);
    const std::string paid = engine::format::Fixed2(newCash[0]);
    // The draw is random, so both amounts of the level 2 curve are accepted. The checks below use
    // the amount actually paid, for example 216 - 13.12 = 202.88 left in the budget.
    EXPECT_TRUE(paid == "13.12" || paid == "13.39") << paid;
    EXPECT_EQ(newCashLevel[0], 2);
    EXPECT_FLOAT_EQ(ledger.GetCurrentCoin(), newCash[0]);
    EXPECT_FLOAT_EQ(store().GetFloat("kPlayerUserCoinData"), newCash[0]);
    EXPECT_FLOAT_EQ(store().GetFloat("kFirstBuildStock130"), 216.0f - newCash[0]);
    EXPECT_EQ(addUserCash, 1);
    ASSERT_EQ(log.syncs.size(), 1u);
    EXPECT_FLOAT_EQ(log.syncs[0].cash_balance, newCash[0]);
    EXPECT_EQ(log.syncs[0].max_cash, 299.0f);
    EXPECT_EQ(label->text(), StaticDataGetter::CurrencyConversionNoUint(newCash[0]));
    // The new-building dialog announces it, not the Random Rewards one.
    EXPECT_FALSE(gainGold->gameObject().activeSelf());
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"showExperienceFortuneDog 2 first", "generalFortuneDog"}));
}

TEST_F(CoinDataManagerTest, FirstDiscoveryBudgetRunsOut) {
    CoinDataManager& ledger = CreateLedger();
    // Set after CreateLedger, because the first start fills the budget with 216. A level 3
    // discovery is worth at least 9.11, so the 5 left is paid in full and nothing remains for the
    // second.
    store().SetFloat("kFirstBuildStock130", 5.0f);
    MergeHouse& house = Piece(3);
    RaiseMerge(house, true);
    RaiseMerge(house, true);
    // 5 is paid and the budget is empty; the next discovery still credits 0 and says so.
    EXPECT_EQ(newCash, (std::vector<float>{5.0f, 0.0f}));
    EXPECT_EQ(store().GetFloat("kFirstBuildStock130"), 0.0f);
    EXPECT_FLOAT_EQ(ledger.GetCurrentCoin(), 5.0f);
    // The credit of 0 is synced as well, so the number of syncs follows the discoveries and not
    // the money.
    EXPECT_EQ(log.syncs.size(), 2u);
}

TEST_F(CoinDataManagerTest, UnreadableBudgetsCountAsSpent) {
    CoinDataManager& ledger = CreateLedger();
    // With 7 reached, level 3 pieces may pay, so the loop below gets as far as the second budget.
    city->currentCity().discoverRebuild = 7;
    for (const float stored : {std::nanf(""), -4.0f, INFINITY}) {
        SCOPED_TRACE(stored);
        newCash.clear();
        store().SetFloat("kFirstBuildStock130", stored);
        store().SetFloat("kNotFistBuildStock130", stored);
        engine::log::Capture capture;
        RaiseMerge(Piece(2), true);
        // Other merges pay by chance, so one try would prove little. That 30 tries at 30 % all
        // miss has odds of 0.7^30, about 1 in 44,000.
        for (int i = 0; i < 30; ++i) {
            RaiseMerge(Piece(3), false);
        }
        // The single entry comes from the discovery. Other merges do not raise MergeNewWumbleCash.
        EXPECT_EQ(newCash, (std::vector<float>{0.0f}));
        EXPECT_EQ(ledger.GetCurrentCoin(), 0.0f);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "kFirstBuildStock130"));
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "kNotFistBuildStock130"));
    }
}

TEST_F(CoinDataManagerTest, OrganicPlayersGetNoMergeCash) {
    store().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 0);
    CoinDataManager& ledger = CreateLedger();
    city->currentCity().discoverRebuild = 20;
    for (int i = 0; i < 20; ++i) {
        // Even rounds are first discoveries of level 2, odd rounds are other merges of level 3.
        // Neither may pay, touch a budget or make a fortune call.
        RaiseMerge(Piece(2 + i % 2), i % 2 == 0);
    }
    EXPECT_EQ(ledger.GetCurrentCoin(), 0.0f);
    EXPECT_EQ(store().GetFloat("kFirstBuildStock130"), 216.0f);
    EXPECT_EQ(store().GetFloat("kNotFistBuildStock130"), 70.0f);
    EXPECT_TRUE(newCash.empty());
    EXPECT_TRUE(log.syncs.empty());
    EXPECT_TRUE(log.calls.empty());
}

// Other merges pay only from level 3, once the city reached level 7 since the rebuild, for
// levels at most 5 below that, and then with a chance of 30 %.
TEST_F(CoinDataManagerTest, OtherMergesPayOnlyWhenTheRulesAllow) {
    struct Case {
        std::int32_t level;
        std::int32_t discoverRebuild;
        bool mayPay;
    };
    // The pairs sit on both sides of each limit. Level 3 at 9 is 6 below and gets nothing, while
    // level 4 at 9 is 5 below and may pay; 14 and 15 at 20 repeat this higher up. Level 2 at 7
    // fails by level alone, level 3 at 6 by the city's progress alone.
    const Case cases[] = {
        {2, 7, false}, {3, 6, false}, {3, 7, true},    {3, 9, false},
        {4, 9, true},  {9, 9, true},  {14, 20, false}, {15, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "level " << c.level << " rebuild " << c.discoverRebuild);
        // Wiping the store lets the next start refill both budgets and restart the reward count,
        // so no case inherits spent money. The player flag and the device token are wiped too and
        // have to be put back before the ledger starts.
        store().DeleteAll();
        store().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
        store().SetString("DeviceInfo", "token");
        city->currentCity().discoverRebuild = c.discoverRebuild;
        CoinDataManager& ledger = CreateLedger();
        int paid = 0;
        float total = 0.0f;
        for (int i = 0; i < 60; ++i) {
            const float before = ledger.currentCoinCount;
            RaiseMerge(Piece(c.level), false);
            // The balance is the only sign of a payment here, as other merges raise no cash event.
            if (ledger.currentCoinCount != before) {
                ++paid;
                total += ledger.currentCoinCount - before;
                EXPECT_TRUE(gainGold->gameObject().activeSelf());
                // Closed again so that the next payment has to open it anew.
                gainGold->gameObject().SetActive(false);
            }
        }
        EXPECT_TRUE(newCash.empty());
        if (c.mayPay) {
            // 60 tries at 30 %: well inside [5, 35] for any seed worth the name.
            EXPECT_GE(paid, 5);
            EXPECT_LE(paid, 35);
            // The stored count starts at 1, not 0, so 18 payments leave 19.
            EXPECT_EQ(store().GetInt("MERGE_REWARD_COIN_COUNT"), paid + 1);
            // `total` is summed from differences of rounded floats, so it can stray slightly from
            // what the budget lost.
            EXPECT_NEAR(store().GetFloat("kNotFistBuildStock130"), 70.0f - total, 1e-3);
        } else {
            EXPECT_EQ(paid, 0);
            EXPECT_EQ(store().GetFloat("kNotFistBuildStock130"), 70.0f);
        }
        // 60 merges with two calls each, whether or not cash was paid.
        EXPECT_EQ(log.calls.size(), 120u);  // both fortune checks after every merge
        // The log belongs to the fixture and outlives the ledger, so it is emptied for the next
        // count of 120.
        log.calls.clear();
        engine::Destroy(*ledger.gameObject().parent());
        scene->FlushDestroyed();
    }
}

TEST_F(CoinDataManagerTest, OtherMergeBudgetRunsOutAndTheCountStops) {
    CoinDataManager& ledger = CreateLedger();
    city->currentCity().discoverRebuild = 7;
    // The first payment at level 3 would be at least 2.25, so it is cut to the 0.5 left.
    store().SetFloat("kNotFistBuildStock130", 0.5f);
    for (int i = 0; i < 60; ++i) {
        RaiseMerge(Piece(3), false);
        gainGold->gameObject().SetActive(false);
    }
    EXPECT_FLOAT_EQ(ledger.GetCurrentCoin(), 0.5f);
    EXPECT_EQ(store().GetFloat("kNotFistBuildStock130"), 0.0f);
    // The count goes from 1 to 2 with the one payment and then stays. Later hits find the budget
    // empty and, unlike discoveries, neither credit 0 nor move the count.
    EXPECT_EQ(store().GetInt("MERGE_REWARD_COIN_COUNT"), 2);
}

TEST_F(CoinDataManagerTest, RandomRewardsDialogShowsTheAmountAndRecordsIt) {
    CoinDataManager& ledger = CreateLedger();
    // Called directly, without a merge, so the amount is known and no budget is involved.
    ledger.addCoinCount(2.5f, true, false, nullptr);
    EXPECT_TRUE(gainGold->gameObject().activeSelf());
    EXPECT_EQ(gainGold->amount(), 2.5f);
    ASSERT_EQ(log.analytics.size(), 1u);
    EXPECT_EQ(log.analytics[0].name, "Velmora_coin_get");
    EXPECT_EQ(
        log.analytics[0].params,
        (EconomyAnalyticsParams{{"record", "2.50"}, {"level", "1"}, {"type", "random_reward"}}));
    EXPECT_EQ(addUserCash, 1);
}

TEST_F(CoinDataManagerTest, PaymentAboveTheCapIsRepairedOnTheNextRead) {
    // Just under the cap, so start-up has nothing to clip and the payment below can cross it.
    store().SetFloat("kPlayerUserCoinData", 298.9f);
    CoinDataManager& ledger = CreateLedger();
    MergeHouse& house = Piece(20);  // pays more than 3 before the budget
    // Cutting the budget to 3 makes the payment exact whatever the draw: 298.9 + 3 = 301.9.
    store().SetFloat("kFirstBuildStock130", 3.0f);
    RaiseMerge(house, true);
    // Read from the store on purpose. GetCurrentCoin would repair the balance and hide that a
    // payment is added without regard to the cap.
    EXPECT_FLOAT_EQ(store().GetFloat("kPlayerUserCoinData"), 301.9f);
    EXPECT_TRUE(log.analytics.empty());

    engine::log::Capture capture;
    // This read has side effects: it lowers the balance to 299, writes it back, logs a warning and
    // records the old amount.
    EXPECT_EQ(ledger.GetCurrentCoin(), 299.0f);
    EXPECT_EQ(store().GetFloat("kPlayerUserCoinData"), 299.0f);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "Cash_Abnormal: balance 301.90"));
    ASSERT_EQ(log.analytics.size(), 1u);
    EXPECT_EQ(log.analytics[0].name, "Cash_Abnormal");
    EXPECT_EQ(log.analytics[0].params,
              (EconomyAnalyticsParams{{"user_id", AnalyticsUserId("token-of-the-player")},
                                      {"cash_origin", "301.90"}}));
    EXPECT_EQ(ledger.GetCurrentCoin(), 299.0f);
    EXPECT_EQ(log.analytics.size(), 1u);  // recorded once, when repaired

    // At the cap a further reward is ignored entirely.
    const std::size_t syncs = log.syncs.size();
    const int added = addUserCash;
    ledger.addCoinCount(1.0f, true, false, nullptr);
    ledger.addCoinDirectly(1.0f);
    EXPECT_EQ(ledger.GetCurrentCoin(), 299.0f);
    EXPECT_EQ(log.syncs.size(), syncs);
    EXPECT_EQ(addUserCash, added);
    EXPECT_FALSE(gainGold->gameObject().activeSelf());
}

TEST_F(CoinDataManagerTest, BalanceNeverGoesBelowZeroAndBadAmountsAreIgnored) {
    CoinDataManager& ledger = CreateLedger();
    ledger.addCoinDirectly(4.0f);
    EXPECT_EQ(label->text(), "4.00");
    // 4 - 10 would be -6, and the balance stops at 0 instead.
    ledger.addCoinCount(-10.0f, false, false, nullptr);
    EXPECT_EQ(ledger.GetCurrentCoin(), 0.0f);
    engine::log::Capture capture;
    ledger.addCoinCount(std::nanf(""), true, false, nullptr);
    // Infinity is dropped, not taken as a credit up to the cap. Each of the two bad amounts logs
    // one error.
    ledger.addCoinDirectly(INFINITY);
    EXPECT_EQ(ledger.GetCurrentCoin(), 0.0f);
    EXPECT_EQ(capture.Count(engine::log::Level::Error), 2u);
}

TEST_F(CoinDataManagerTest, DirectCreditRaisesNothing) {
    CoinDataManager& ledger = CreateLedger();
    ledger.addCoinDirectly(1.255f);
    // The float nearest to 1.255 is about 1.254999995, so rounding its exact value would give
    // 1.25. The label shows 1.26, as a player would round the written amount.
    EXPECT_EQ(label->text(), "1.26");
    EXPECT_EQ(addUserCash, 0);
    EXPECT_TRUE(newCash.empty());
    EXPECT_FALSE(gainGold->gameObject().activeSelf());
    // A direct credit raises no event and opens no dialog, but the new balance is still synced.
    ASSERT_EQ(log.syncs.size(), 1u);
    EXPECT_FLOAT_EQ(log.syncs[0].cash_balance, 1.255f);
}

TEST_F(CoinDataManagerTest, PercentRateIsClampedTo100) {
    int hits0 = 0;
    int hits100 = 0;
    int hits150 = 0;
    int hits30 = 0;
    for (int i = 0; i < 1000; ++i) {
        hits0 += CoinDataManager::hit100PercentRate(0) ? 1 : 0;
        hits100 += CoinDataManager::hit100PercentRate(100) ? 1 : 0;
        hits150 += CoinDataManager::hit100PercentRate(150) ? 1 : 0;
        hits30 += CoinDataManager::hit100PercentRate(30) ? 1 : 0;
    }
    EXPECT_EQ(hits0, 0);
    EXPECT_EQ(hits100, 1000);
    EXPECT_EQ(hits150, 1000);
    // About 300 hits are expected, with a standard deviation near 14.5. The limits are 70 away on
    // either side, almost five deviations, so chance alone hardly ever breaks them.
    EXPECT_GT(hits30, 230);
    EXPECT_LT(hits30, 370);
}

class DayIndexTest : public CoinDataManagerTest {};

TEST_F(DayIndexTest, CountsDistinctLocalDays) {
    struct Step {
        const char* what;
        std::int64_t nowMs;
        std::int32_t offset;
        std::int32_t index;
    };
    // 23:59 and 00:02 are only three minutes apart and still count as two days. 10:00 UTC on the
    // 3rd is 18:00 at UTC+8, the same local day as the step before it. The jump of a week adds 1
    // and not 7, because days played are counted and not days passed.
    const Step steps[] = {
        {"first start", Utc(2026, 3, 1, 10), 0, 1},
        {"same day", Utc(2026, 3, 1, 23, 59, 0), 0, 1},
        {"next day", Utc(2026, 3, 2, 0, 2, 0), 0, 2},
        {"same day again", Utc(2026, 3, 2, 12), 0, 2},
        // 18:00 UTC on the 2nd is already the 3rd at UTC+8.
        {"midnight passed in the player's zone", Utc(2026, 3, 2, 18), 8 * 3600, 3},
        {"later that local day", Utc(2026, 3, 3, 10), 8 * 3600, 3},
        {"a week away", Utc(2026, 3, 10, 10), 8 * 3600, 4},
    };
    CoinDataManager& ledger = CreateLedger();
    for (const Step& s : steps) {
        // Offset and time are both set before the return to the foreground, since together they
        // decide the local date.
        clock().SetUtcOffset(s.offset);
        clock().Set(s.nowMs);
        ledger.OnApplicationPause(false);
        EXPECT_EQ(store().GetInt("kUserPlayDayIndex"), s.index) << s.what;
    }
    // Going to the background counts nothing.
    clock().Set(Utc(2026, 3, 20));
    ledger.OnApplicationPause(true);
    EXPECT_EQ(store().GetInt("kUserPlayDayIndex"), 4);
}

TEST_F(DayIndexTest, AZeroIndexCountsEvenOnTheSameDay) {
    CoinDataManager& ledger = CreateLedger();
    // The normal rule would leave the index alone for a second open on the same day, but an index
    // of 0 means that no day has been counted yet.
    store().SetInt("kUserPlayDayIndex", 0);
    ledger.updateDayIndex();
    EXPECT_EQ(store().GetInt("kUserPlayDayIndex"), 1);
    store().SetInt("kUserPlayDayIndex", -3);  // not written by the game
    ledger.updateDayIndex();
    // -3 becomes 1 and not -2: an index below 1 starts over and is not counted up.
    EXPECT_EQ(store().GetInt("kUserPlayDayIndex"), 1);
}

// The time is stored as a 32-bit float (steps of about 131 seconds), so rounding may carry an
// open late in the evening past midnight; the stored time must stay on the day it counted.
TEST_F(DayIndexTest, StoredTimeStaysOnTheCountedDay) {
    bool found = false;
    for (int day = 1; day <= 28 && !found; ++day) {
        const std::int64_t midnight = Utc(2026, 3, day + 1);
        // Times of 2026 in milliseconds lie between 2^40 and 2^41, where floats are 2^17 = 131072
        // apart. An instant that rounds up to midnight is therefore less than one such step before
        // it. How midnight falls between two floats changes from day to day, so several days are
        // tried.
        for (std::int64_t before = 1000; before < 131072; before += 1000) {
            const std::int64_t now = midnight - before;
            if (static_cast<std::int64_t>(static_cast<float>(now)) < midnight) {
                continue;
            }
            found = true;
            CoinDataManager& ledger = CreateLedger();
            store().SetInt("kUserPlayDayIndex", 5);
            // A last open at time 0 makes `now` a new day, so the index must go from 5 to 6.
            store().SetFloat("klastOpenAppDate", 0.0f);
            clock().Set(now);
            ledger.updateDayIndex();
            EXPECT_EQ(store().GetInt("kUserPlayDayIndex"), 6);
            // The plain float form of `now` is at or past midnight, as the search made sure, so
            // the stored value has to be a lower one.
            EXPECT_LT(static_cast<std::int64_t>(store().GetFloat("klastOpenAppDate")), midnight);
            // One hour into the next day. Had the stored time slipped past midnight, this open
            // would look like a second one on the same day and the index would stay at 6.
            clock().Set(midnight + 3600'000);
            ledger.updateDayIndex();
            EXPECT_EQ(store().GetInt("kUserPlayDayIndex"), 7);
            break;
        }
    }
    // Without this the test would pass without having checked anything if the search came up
    // empty.
    ASSERT_TRUE(found) << "no instant whose float form crosses midnight";
}

}  // namespace
}  // namespace wumble::testing
