/*
 * Checks that the fixed key texts are non-empty and differ from one another, and that the helpers
 * for per-city keys join their parts in the expected order.
 */
#include "game/save/pref_keys.hpp"

#include <gtest/gtest.h>

#include <set>

namespace wumble::prefkeys {
namespace {

TEST(PrefKeys, EveryFixedTextIsDistinct) {
    std::set<std::string_view> seen;
    for (std::string_view key : kAll) {
        EXPECT_FALSE(key.empty());
        EXPECT_TRUE(seen.insert(key).second) << "two constants share the text " << key;
    }
}

TEST(PrefKeys, PerCityKeysJoinInTheirOrder) {
    EXPECT_EQ(CityPlusName("Shanghai", CURRENT_CITY_DATA), "ShanghaiCURRENT_CITY_DATA");
    EXPECT_EQ(CityPlusName("Shanghai", LEVLE_AD_GRID), "ShanghaiLEVLE_AD_GRID");
    EXPECT_EQ(NamePlusCity(LAST_STOP_TIME, "Shanghai"), "LAST_STOP_TIMEShanghai");
    EXPECT_EQ(CityInfixId("Shanghai", kAchievementInfix, 12), "Shanghai_achi_12");
    // A negative id keeps its sign, so -3 ends the key as "-3".
    EXPECT_EQ(CityInfixId("Shanghai", kTaskInfix, -3), "ShanghaiTASK-3");
}

}  // namespace
}  // namespace wumble::prefkeys
