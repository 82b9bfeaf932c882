/*
 * Pins the price and production curves to exact numbers and checks the sprite paths built from
 * records and city names. The curve functions are called both with a bare level and through a
 * building record, and the two must agree. Sprite lookups go through the process-wide resource
 * registry, so that test clears it before and after use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/resources/resources.hpp"
#include "game/data/static_data_extensions.hpp"

namespace wumble {
namespace {

// Expected values come from an independent single-precision evaluation of the curves (each step
// rounded to float, as the game's curves are defined), truncated toward zero and saturated.
TEST(Curves, PriceAndProductionBySinglePrecisionLevels) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int32_t level;
        std::int64_t price;
        std::int64_t production;
    };
    // Up to level 30 price grows about 2.8-fold and production about twofold per level. From 31
    // on, price is the level 31 value times (level - 30), and production grows with the square
    // root of that factor: level 40 has 10 times the price but about 3.16 times the production. At
    // 614 the factor 584 still fits; at 615 the factor 585 gives about 9.226e18, above the int64
    // limit of about 9.223e18.
    const Case cases[] = {
        {-2, 27, 0},
        {0, 214, 2},
        {1, 600, 5},
        {2, 1680, 10},
        {3, 4707, 20},
        {10, 6368848, 2571},
        {17, 8616365056, 330311},
        {29, 2010037580988416, 1361093760},
        {30, 5630240952942592, 2723548416},   // last level of the exponential part
        {31, 15770686119215104, 5449820160},  // 600 × 26284476334080 in single precision
        {32, 31541372238430208, 7707209728},
        {40, 157706852602216448, 17233844224},
        {50, 315413705204432896, 24372336640},
        {614, 9210080590542405632, 131700858880},
        {615, kMax, 131813564416},  // beyond int64: saturates
        {1000, kMax, 169733685248},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(GetBasePriceOfLevel(c.level), c.price);
        EXPECT_EQ(GetProductionOfLevel(c.level), c.production);
        BuildingSData building;
        building.level = c.level;
        EXPECT_EQ(GetBasePrice(building), c.price);
        EXPECT_EQ(GetProduction(building), c.production);
    }
}

// Covers the change of formula between levels 30 and 31, where a mismatch could cause a dip. It
// has to end below level 615, since saturated prices are equal and no longer rise.
TEST(Curves, PricesRiseWithEveryLevelOfTheLadder) {
    for (std::int32_t level = 2; level <= 50; ++level) {
        EXPECT_GT(GetBasePriceOfLevel(level), GetBasePriceOfLevel(level - 1)) << level;
        EXPECT_GT(GetProductionOfLevel(level), GetProductionOfLevel(level - 1)) << level;
    }
}

TEST(SpritePaths, ByRecordAndCity) {
    BuildingSData building;
    building.icon = "10007";
    // Differs from icon so that the path check below can show which of the two fields is read.
    building.coldIcon = "10007_cold";
    TaskSData task;
    task.icon = "task_merge";
    EXPECT_EQ(GetIconSpritePath(building), "Sprites/Buildings/10007");
    EXPECT_EQ(GetColdIconSpritePath(building), "Sprites/Buildings/10007");
    EXPECT_EQ(GetIconSpritePath(task), "Sprites/Task/task_merge");
    EXPECT_EQ(GetBackgroundSpritePath("Shanghai"), "Sprites/GameScreen/Shanghai");
    EXPECT_EQ(GetWelcomeSpritePath("Shanghai"), "Sprites/GameScreen/welcome_Shanghai");

    auto& resources = engine::Resources::Instance();
    // Sprites left by another test would make the null check below meaningless.
    resources.ClearSprites();
    EXPECT_EQ(GetIconSprite(building), nullptr);
    resources.RegisterSprite("Sprites/Buildings/10007",
                             engine::Sprite::Whole(std::make_shared<engine::Bitmap>(2, 2), "l7"));
    // Registered under the coldIcon name so that a lookup by that field would succeed and return a
    // different sprite, making the comparison below fail.
    resources.RegisterSprite("Sprites/Buildings/10007_cold",
                             engine::Sprite::Whole(std::make_shared<engine::Bitmap>(2, 2), "cold"));
    ASSERT_NE(GetIconSprite(building), nullptr);
    EXPECT_EQ(GetIconSprite(building)->name, "l7");
    EXPECT_EQ(GetColdIconSprite(building), GetIconSprite(building));  // coldIcon is not used
    resources.ClearSprites();
}

}  // namespace
}  // namespace wumble
