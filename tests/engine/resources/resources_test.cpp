/*
 * Checks how text and sprites are found by a name relative to a root folder. The tests share the
 * one Resources instance, so the fixture points its root at a temporary folder before a test and
 * puts the former root back afterwards. Text comes from an override first and from a file
 * otherwise; sprites come from a registered sprite or source, or from an image file. Repeated
 * loads return the same pointer, and the sprite tests end by clearing the sprites themselves,
 * since TearDown clears only the overrides.
 */
#include "engine/resources/resources.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.hpp"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Ok());
        root = folder.path();
        std::filesystem::create_directories(root / "CSV");
        std::ofstream(root / "CSV" / "building.csv") << "id,name\nint,string\n";
        std::ofstream(root / "outside.txt") << "secret";
        // The former root has to be read before SetRoot replaces it, as TearDown restores it from
        // this copy.
        saved = Resources::Instance().Root();
        Resources::Instance().SetRoot(root);
    }
    void TearDown() override {
        Resources::Instance().SetRoot(saved);
        Resources::Instance().ClearOverrides();
    }
    wumble::test::TempDir folder{"wumble-res"};
    std::filesystem::path root;
    std::filesystem::path saved;
};

TEST_F(ResourcesTest, LoadsByNameWithoutExtensionAndPrefersOverrides) {
    auto& res = Resources::Instance();
    EXPECT_EQ(res.LoadText("CSV/building"), "id,name\nint,string\n");
    EXPECT_FALSE(res.LoadText("CSV/missing").has_value());
    res.OverrideText("CSV/building", "override");
    EXPECT_EQ(res.LoadText("CSV/building"), "override");
    res.ClearOverrides();
    EXPECT_EQ(res.LoadText("CSV/building"), "id,name\nint,string\n");
}

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheRoot) {
    auto& res = Resources::Instance();
    // With the root one level down, outside.txt lies just above it, so the relative name below
    // really climbs out.
    Resources::Instance().SetRoot(root / "CSV");
    EXPECT_FALSE(res.LoadText("../outside").has_value());
    // Joining an absolute path to a folder with std::filesystem yields the absolute path alone, so
    // a plain join would leave the root.
    EXPECT_FALSE(res.LoadText((root / "outside").string()).has_value());
    EXPECT_FALSE(res.LoadText("").has_value());
}

TEST_F(ResourcesTest, SpritesComeFromTheRegistryThenFromImageFiles) {
    auto& res = Resources::Instance();
    auto drawn = std::make_shared<const Bitmap>(4, 2, Pixel{255, 0, 0, 255});
    res.RegisterSprite("Sprites/Buildings/10001", Sprite::Whole(drawn));
    const Sprite* sprite = res.LoadSprite("Sprites/Buildings/10001");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->bitmap, drawn);
    // Whole was given no name, so this one was filled in from the path at registration or loading.
    EXPECT_EQ(sprite->name, "Sprites/Buildings/10001");

    std::filesystem::create_directories(root / "Sprites");
    ASSERT_TRUE(
        WritePng(Bitmap(3, 5, Pixel{0, 0, 255, 255}), (root / "Sprites" / "icon.png").string()));
    const Sprite* fromFile = res.LoadSprite("Sprites/icon");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->rect.width, 3);
    EXPECT_EQ(fromFile->rect.height, 5);
    EXPECT_EQ(res.LoadSprite("Sprites/icon"), fromFile) << "a file is read once";
    EXPECT_EQ(res.LoadSprite("Sprites/none"), nullptr);
    EXPECT_EQ(res.LoadSprite("../Sprites/icon"), nullptr);
    res.ClearSprites();
    EXPECT_FALSE(res.HasSprite("Sprites/Buildings/10001"));
}

TEST_F(ResourcesTest, ASourceMakesItsSpriteWhenFirstLoadedAndOnlyThen) {
    auto& res = Resources::Instance();
    int made = 0;
    // Counts its runs: registering and HasSprite leave made at 0, the first load takes it to 1 and
    // the second keeps it there.
    res.RegisterSpriteSource("Sprites/UI/coin", [&made]() -> std::optional<Sprite> {
        ++made;
        return Sprite::Whole(std::make_shared<const Bitmap>(2, 2, Pixel{9, 9, 9, 255}));
    });
    res.RegisterSpriteSource("Sprites/UI/none", []() -> std::optional<Sprite> { return {}; });
    EXPECT_TRUE(res.HasSprite("Sprites/UI/coin"));
    EXPECT_EQ(made, 0);
    const Sprite* coin = res.LoadSprite("Sprites/UI/coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->name, "Sprites/UI/coin");
    EXPECT_EQ(res.LoadSprite("Sprites/UI/coin"), coin);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(res.LoadSprite("Sprites/UI/none"), nullptr) << "a source that makes nothing";

    // A source for a path that has its sprite replaces the picture where holders point.
    res.RegisterSpriteSource("Sprites/UI/coin", []() -> std::optional<Sprite> {
        return Sprite::Whole(std::make_shared<const Bitmap>(3, 1, Pixel{1, 1, 1, 255}));
    });
    // Read before any further load: width 3 instead of 2 shows that registering alone already
    // replaced the picture behind the old pointer.
    EXPECT_EQ(coin->rect.width, 3);
    EXPECT_EQ(res.LoadSprite("Sprites/UI/coin"), coin);
    // A sprite registered over a source that never ran wins.
    res.RegisterSpriteSource("Sprites/UI/star", [&made]() -> std::optional<Sprite> {
        ++made;
        return std::nullopt;
    });
    res.RegisterSprite("Sprites/UI/star",
                       Sprite::Whole(std::make_shared<const Bitmap>(5, 5, Pixel{})));
    // Had the replaced source run, made would be 2 here.
    ASSERT_NE(res.LoadSprite("Sprites/UI/star"), nullptr);
    EXPECT_EQ(made, 1);
    res.ClearSprites();
    EXPECT_FALSE(res.HasSprite("Sprites/UI/coin"));
}

}  // namespace
}  // namespace engine
