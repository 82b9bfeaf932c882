/*
 * Checks the shop's prices, its saved item list, the time of the next gift and the badge that
 * announces it. The shop is a singleton, so Init is what ties it to each test's fresh store: it
 * drops cached state and loads the current city's record. Tests therefore change items or stored
 * text, call Init again and look at what came back. Unusable stored values fall back to defaults,
 * and some are kept under a backup key.
 */
#include "game/economy/shop_manager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/json/json.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/support/game_world.hpp"

namespace wumble::testing {
namespace {

// The shop's state on the test's clean store and clock.
class ShopManagerTest : public ::testing::Test {
  protected:
    // The world is a member, so its clean store is in place before Init reads from it.
    void SetUp() override { shop().Init(); }
    static ShopManager& shop() { return ShopManager::Instance(); }
    [[nodiscard]] std::string Stored(std::string_view key) { return world_.store().GetString(key); }

    test::GameWorld world_;
};

TEST(ShopPrice, EachCoinPurchaseRaisesThePriceOfItsLevelAfterTheSecond) {
    struct Case {
        const char* name;
        std::int64_t base;
        std::vector<std::int64_t> prices;  // after 0, 1, 2, … purchases
    };
    // The figures fit base × e^(0.2 × (n - 1)), cut to whole coins, with the first purchase free
    // of any rise. For 1680, two purchases give 2051.96, so 2051, and three give 2506.27, so 2506.
    // Each price comes from the base and not from the cut price before it, which would give 2505
    // for the third. A price beyond 64 bits stays at the maximum.
    const Case cases[] = {
        {"level 1", 600, {600, 600, 732, 895, 1093}},
        {"level 2", 1680, {1680, 1680, 2051, 2506, 3061}},
        {"level 3", 4707, {4707, 4707, 5749, 7022}},
        {"free level", 0, {0, 0, 0}},
        {"beyond the range",
         std::numeric_limits<std::int64_t>::max(),
         {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::max()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t n = 0; n < c.prices.size(); ++n) {
            EXPECT_EQ(ShopItem::PriceAfter(c.base, static_cast<std::int32_t>(n)), c.prices[n])
                << n << " purchases";
        }
    }
    // A negative count is treated as no purchases.
    EXPECT_EQ(ShopItem::PriceAfter(1680, -3), 1680);
}

TEST_F(ShopManagerTest, AFirstStartSavesFreshListsAndMarksTheShopInited) {
    // Nothing is called here first, because SetUp's Init has already written the lists this test
    // reads.
    EXPECT_EQ(Stored("ShopInited"), "true");
    const auto model = engine::json::Parse<ShopItemListModel>(Stored("ShanghaiShop"));
    ASSERT_TRUE(model.has_value());
    ASSERT_EQ(model->shopItemDataList.size(), 50u);
    EXPECT_EQ(model->shopItemDataList.front().id, 10001);
    EXPECT_EQ(model->shopItemDataList.back().id, 10050);
    for (const ShopItemData& data : model->shopItemDataList) {
        EXPECT_EQ(data.buyTimes, 0);
        EXPECT_FALSE(data.adUnlock);
    }
    // The fields that carry no value are written empty, in the record's order.
    const std::string start =
        R"({"shopItemDataList":[{"buyTimes":0,"id":10001,"name":"","level":0,"image":"",)"
        R"("city":"","adUnlock":false,"unlocked":false},{"buyTimes":0)";
    // Only the beginning is compared, which is enough to fix the field order and the way empty
    // fields are written.
    EXPECT_EQ(Stored("ShanghaiShop").substr(0, start.size()), start);
    ASSERT_NE(shop().ItemOfLevel(2), nullptr);
    EXPECT_EQ(shop().ItemOfLevel(2)->id, 10002);
    EXPECT_EQ(shop().ItemOfLevel(2)->getPrice(), 1680);
}

TEST_F(ShopManagerTest, PurchasesAndUnlocksComeBackFromTheStoreAndARebuildClearsThem) {
    shop().ItemOfLevel(2)->buyTimes = 2;
    shop().ItemOfLevel(9)->adUnlock = true;
    // Changing an item's fields touches memory only; without this save the next Init would load
    // the old record.
    shop().SaveToJson();
    shop().Init();
    EXPECT_EQ(shop().ItemOfLevel(2)->buyTimes, 2);
    EXPECT_EQ(shop().ItemOfLevel(2)->getPrice(), 2051);
    EXPECT_TRUE(shop().ItemOfLevel(9)->adUnlock);
    EXPECT_EQ(shop().ItemOfLevel(3)->buyTimes, 0);

    shop().Rebuild();
    // Loading again shows that Rebuild cleared the stored record as well as the items in memory.
    shop().Init();
    EXPECT_EQ(shop().ItemOfLevel(2)->buyTimes, 0);
    EXPECT_FALSE(shop().ItemOfLevel(9)->adUnlock);
}

TEST_F(ShopManagerTest, AnUnreadableRecordCountsAsAbsentAndIsKept) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t level2BuyTimes;
        bool kept;  // under the backup key
    };
    // A backup is made only when the text as a whole is not a JSON object. Inside an object, a
    // wrong field, a negative count or an unknown id is simply passed over and leaves the default.
    // The last case has a single item: its count of 3 is matched by id, and the other levels start
    // from zero.
    const Case cases[] = {
        {"not JSON", "{\"shopItemDataList\":[", 0, true},
        {"not an object", "[1,2,3]", 0, true},
        {"a list of the wrong kind", R"({"shopItemDataList":7})", 0, false},
        {"a field of the wrong kind", R"({"shopItemDataList":[{"id":10002,"buyTimes":"x"}]})", 0,
         false},
        {"a negative count", R"({"shopItemDataList":[{"id":10002,"buyTimes":-4}]})", 0, false},
        {"an id of no building", R"({"shopItemDataList":[{"id":777,"buyTimes":3}]})", 0, false},
        {"only one item", R"({"shopItemDataList":[{"id":10002,"buyTimes":3}]})", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backup of an earlier case would otherwise make the HasKey check pass for this one.
        world_.store().DeleteKey("ShanghaiShop_corrupt");
        world_.store().SetString("ShanghaiShop", c.text);
        shop().Init();
        ASSERT_NE(shop().ItemOfLevel(2), nullptr);
        EXPECT_EQ(shop().ItemOfLevel(2)->buyTimes, c.level2BuyTimes);
        EXPECT_EQ(shop().ItemOfLevel(3)->buyTimes, 0);
        EXPECT_EQ(world_.store().HasKey("ShanghaiShop_corrupt"), c.kept);
        if (c.kept) {
            EXPECT_EQ(Stored("ShanghaiShop_corrupt"), c.text);
        }
    }
}

TEST_F(ShopManagerTest, TheQuickBuyLevelBeyondTheListIsItsLastItem) {
    // Levels are clamped to the list at both ends: 51 gives the fiftieth item, and 0 or -6 the
    // first.
    EXPECT_EQ(shop().ItemOfLevel(51)->id, 10050);
    EXPECT_EQ(shop().ItemOfLevel(0)->id, 10001);
    EXPECT_EQ(shop().ItemOfLevel(-6)->id, 10001);
}

TEST_F(ShopManagerTest, TheNextGiftTimeIsStoredAsLocalTicksAndAnUnreadableOneMeansNow) {
    // A nonzero offset is needed to tell local time from UTC, as with zero both would store the
    // same number.
    world_.clock().SetUtcOffset(8 * 3600);
    const std::int64_t now = engine::Clock::Instance().NowUtcMilliseconds();
    // Absent: now, written on the first read.
    EXPECT_EQ(shop().ShopNextGiftTime(), now);
    const std::string written = Stored("ShopNextGiftTimeShanghai");
    // A tick is 100 nanoseconds, so a millisecond is 10'000 of them. The eight hours are added
    // before the conversion because the stored value is local time.
    EXPECT_EQ(written,
              std::to_string(ShopManager::kUnixEpochTicks + (now + 8 * 3600 * 1000LL) * 10'000));

    const std::int64_t later = now + 7'200'000;
    shop().ShopNextGiftTime(later);
    shop().Init();  // forgets the cached time
    EXPECT_EQ(shop().ShopNextGiftTime(), later);

    // These cover plain text, a negative number, one too large for 64 bits and digits with a
    // trailing letter.
    for (const char* bad : {"soon", "-5", "99999999999999999999", "12x"}) {
        SCOPED_TRACE(bad);
        world_.store().SetString("ShopNextGiftTimeShanghai", bad);
        shop().Init();
        EXPECT_EQ(shop().ShopNextGiftTime(), now);
        // ParseTicks returns UTC milliseconds again, so this shows that the bad text was replaced
        // in the store and not just ignored.
        EXPECT_EQ(ShopManager::ParseTicks(Stored("ShopNextGiftTimeShanghai")), now);
    }
}

TEST_F(ShopManagerTest, TheBadgeShowsOnceTheGiftIsReadyAboveDiscoveryFour) {
    struct Case {
        std::int32_t discoverRebuild;
        std::int64_t readyInMs;
        bool badge;
    };
    // A negative offset means the gift became ready that long ago. The ready time must lie
    // strictly before now: at level 9 an offset of 0 still shows no badge. Levels 4 and 5 stand on
    // either side of the discovery limit.
    const Case cases[] = {{4, -1000, false}, {5, -1000, true}, {5, 1000, false}, {9, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discoverRebuild);
        world_.city().currentCity().discoverRebuild = c.discoverRebuild;
        shop().ShopNextGiftTime(engine::Clock::Instance().NowUtcMilliseconds() + c.readyInMs);
        EXPECT_EQ(shop().shouldDisplayRedDot(), c.badge) << c.readyInMs;
    }
}

}  // namespace
}  // namespace wumble::testing
