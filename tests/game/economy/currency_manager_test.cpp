/*
 * Checks the coin ledger from its pure number functions up to a live component in a scene. The
 * ledger loads the current city's coins when it is created, writes each tested change back under a
 * key made of the city name and COINS, and is reached by other features through the CoinLedger
 * service. City changes reach it only after a first frame has run Start. The remaining cases cover
 * limits and unreadable stored text.
 */
#include "game/economy/currency_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log/log.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "tests/game/economy/economy_test_support.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(GetSuffixTest, ShortCoinFormat) {
    struct Case {
        std::int64_t num;
        const char* text;
    };
    // From 1000 up the text keeps three digits in total and cuts the rest: 12'345 is 12.345
    // thousand, shown as 12.3K, while 123'456 leaves no room for decimals.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {-5000, "-5000"},  // below 1000: the plain text
        {1000, "1.00K"},
        {1999, "1.99K"},  // cut, never rounded
        {12'345, "12.3K"},
        {99'999, "99.9K"},
        {123'456, "123K"},
        {999'999, "999K"},
        {1'234'567, "1.23M"},
        {12'000'000, "12.0M"},
        {1'234'567'890, "1.23B"},
        {1'000'000'000'000, "1.00T"},
        {123'456'789'012'345'678, "123Qa"},
        {1'000'000'000'000'000'000, "1.00Qi"},
        {kMax, "9.22Qi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CurrencyManager::GetSuffix(c.num), c.text) << c.num;
    }
}

TEST(AddedCoinsTest, FactorOfRebuildsAndBoostsInSinglePrecision) {
    struct Case {
        std::int64_t n;
        std::int32_t rebuilds;
        float boost;
        std::int64_t added;
    };
    // The factor is 1 + 0.1 per rebuild + boost, added and not multiplied: 3 rebuilds with 0.5
    // give 1.8, so 100 becomes 180. 16'777'217 is 2^24 + 1, which a 32-bit float cannot hold, so
    // it lands on 2^24. kMax itself becomes 2^63 as a float, one past the integer range, and must
    // be clamped before the conversion back. A NaN boost adds nothing.
    const Case cases[] = {
        {100, 0, 0.0f, 100},
        {100, 2, 0.0f, 120},
        {5, 1, 0.0f, 5},  // 1.1f × 5 = 5.5 → 5
        {100, 0, 0.25f, 125},
        {100, 3, 0.5f, 180},
        {16'777'217, 0, 0.0f, 16'777'216},  // the product is a 32-bit float
        {kMax, 0, 0.0f, kMax},
        {kMax / 2, 10, 0.0f, kMax},  // factor 2: exactly 2^63
        {-100, 0, 0.0f, 0},          // a negative income adds nothing
        {100, 0, std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CurrencyManager::AddedCoins(c.n, c.rebuilds, c.boost), c.added)
            << c.n << " rebuilds " << c.rebuilds << " boost " << c.boost;
    }
}

class CurrencyManagerTest : public EconomyFixture {
  protected:
    CurrencyManager& CreateLedger() {
        return scene->CreateObject("CurrencyManager").AddComponent<CurrencyManager>();
    }
};

TEST_F(CurrencyManagerTest, StartsWith600AndStoresEveryChange) {
    CurrencyManager& ledger = CreateLedger();
    EXPECT_EQ(CurrencyManager::instance, &ledger);
    EXPECT_EQ(ledger.coins, 600);
    // The starting 600 is already stored here, before any coins are added or taken.
    EXPECT_EQ(store().GetString("ShanghaiCOINS"), "600");
    ledger.AddCoins(50);
    EXPECT_EQ(store().GetString("ShanghaiCOINS"), "650");
    ledger.SubCoins(600);
    EXPECT_EQ(ledger.coins, 50);
    EXPECT_EQ(store().GetString("ShanghaiCOINS"), "50");
}

TEST_F(CurrencyManagerTest, IncomeCarriesRebuildsAndTheIncreaseBoost) {
    city->currentCity().rebuildCount = 2;
    CurrencyManager& ledger = CreateLedger();
    ledger.AddCoins(100);
    // 100 × 1.2 for two rebuilds is 120, on top of the first 600.
    EXPECT_EQ(ledger.coins, 720);
    test::BoostsDouble boosts;
    boosts.buffs = {0.3f, 5.0f, 5.0f};  // only Increace counts here
    const auto boostsInstalled = Install<Boosts>(boosts);
    // The boost joins the two rebuilds in one factor, 1 + 0.2 + 0.3 = 1.5, so 150 is added to 720.
    // Had either 5.0 counted, the sum would be far higher.
    ledger.AddCoins(100);
    EXPECT_EQ(ledger.coins, 870);
}

TEST_F(CurrencyManagerTest, CoinsNearTheMaximumStayThere) {
    // The text must be in the store before the ledger is created, since creation is when it is
    // read.
    store().SetString("ShanghaiCOINS", std::to_string(kMax - 10));
    CurrencyManager& ledger = CreateLedger();
    // The balance moves by exactly 5. A 32-bit float cannot resolve that at this size, so only the
    // income may pass through one, never the total.
    ledger.AddCoins(5);
    EXPECT_EQ(ledger.coins, kMax - 5);
    ledger.AddCoins(100);
    EXPECT_EQ(ledger.coins, kMax);
    ledger.AddCoins(kMax);
    EXPECT_EQ(ledger.coins, kMax);
    EXPECT_EQ(store().GetString("ShanghaiCOINS"), "9223372036854775807");
}

TEST_F(CurrencyManagerTest, BoardAndRebuildReachTheLedgerThroughItsService) {
    EXPECT_FALSE(Service<CoinLedger>::Installed());
    CurrencyManager& ledger = CreateLedger();
    EXPECT_TRUE(Service<CoinLedger>::Installed());
    Service<CoinLedger>::Get().AddCoins(600);
    EXPECT_EQ(ledger.coins, 1200);
    EXPECT_EQ(Service<CoinLedger>::Get().GetSuffix(1'234'567), "1.23M");
    // No frame has run since the ledger was created, so the reset to 0 does not depend on Start.
    city->Rebuild();
    EXPECT_EQ(ledger.coins, 0);
    EXPECT_EQ(store().GetString("ShanghaiCOINS"), "0");
    // Once the ledger is gone the board's income goes nowhere instead of to a dead object.
    engine::Destroy(ledger.gameObject());
    // Destroy only marks the object; the flush carries it out, and the service and instance are
    // checked after it.
    scene->FlushDestroyed();
    EXPECT_EQ(CurrencyManager::instance, nullptr);
    EXPECT_FALSE(Service<CoinLedger>::Installed());
    // With no ledger installed, Get() still returns an object that can be called: it drops the
    // coins and formats without a suffix.
    Service<CoinLedger>::Get().AddCoins(600);
    EXPECT_EQ(Service<CoinLedger>::Get().GetSuffix(1'234'567), "1234567") << "the plain text";
}

TEST_F(CurrencyManagerTest, CitySwitchReadsTheNewCityWith500ByDefault) {
    CurrencyManager& ledger = CreateLedger();
    Frame();  // Start: listens to the city change
    ledger.AddCoins(1000);
    city->ChangeCity("Guangzhou");
    EXPECT_EQ(ledger.coins, 500);
    EXPECT_EQ(store().GetString("GuangzhouCOINS"), "500");
    // The income is saved under the new city's key, so Shanghai's 1600 is still there on the way
    // back.
    ledger.AddCoins(1);
    EXPECT_EQ(store().GetString("GuangzhouCOINS"), "501");
    city->ChangeCity("Shanghai");
    EXPECT_EQ(ledger.coins, 1600);
}

TEST_F(CurrencyManagerTest, StoredCoinsThatAreNotANumberAreKeptAndLogged) {
    struct Case {
        const char* stored;
        std::int64_t coins;
        bool corrupt;
    };
    // A number too large for 64 bits is still a number and is clamped to the maximum without a
    // backup. Text with trailing letters or an exponent is refused whole: 12abc does not become
    // 12, and the default of 600 is used.
    const Case cases[] = {
        {"1234", 1234, false},  {"99999999999999999999", kMax, false},
        {"", 600, true},        {"12abc", 600, true},
        {"1.5E+10", 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Clearing the store also removes the backup key of the case before, so the HasKey check
        // below speaks for this case alone.
        store().DeleteAll();
        store().SetString("ShanghaiCOINS", c.stored);
        engine::log::Capture capture;
        EXPECT_EQ(CurrencyManager::ReadCoins("Shanghai", 600), c.coins);
        EXPECT_EQ(capture.Contains(engine::log::Level::Error, "ShanghaiCOINS_corrupt"), c.corrupt);
        EXPECT_EQ(store().HasKey("ShanghaiCOINS_corrupt"), c.corrupt);
        if (c.corrupt) {
            EXPECT_EQ(store().GetString("ShanghaiCOINS_corrupt"), c.stored);
        }
    }
}

}  // namespace
}  // namespace wumble::testing
