/*
 * Checks the experience curve as plain arithmetic first, then the way a built board applies it.
 * The board tests share one order: Place fills the city record, the test adjusts the record or the
 * preferences, and Build creates the scene that reads them. After that LevelProgress::instance
 * exists, and experience goes in through AddXP while results are read back from the record, the
 * slots, the preferences, the events and the notices. A value set before Build is what the scene
 * starts from; a later change to the record needs a CityChange event to be picked up.
 */
#include "tests/game/board/board_fixture.hpp"
#include "tests/support/service_doubles.hpp"

#include <set>

namespace wumble::testing {
namespace {

TEST(LevelCurve, ExperienceToTheNextLevel) {
    const std::vector<std::pair<std::int32_t, std::int64_t>> cases = {
        {1, 14}, {2, 21}, {3, 29}, {4, 42}, {10, 346}};
    for (const auto& [level, xp] : cases) {
        EXPECT_EQ(LevelProgress::CalculateXpToNextLevel(level), xp) << "level " << level;
    }
    EXPECT_EQ(LevelProgress::getTotalExpByLevel(1), 0);
    // The total is what it takes to reach a level, so it sums the steps of the levels below it:
    // level 4 needs 14 + 21 + 29 = 64.
    EXPECT_EQ(LevelProgress::getTotalExpByLevel(4), 14 + 21 + 29);
}

TEST(LevelCurve, TheTotalOfAnyLevelIsTheSumOfItsStepsWithoutOverflow) {
    // The sum step by step, as the curve defines it.
    const auto summed = [](std::int32_t level) {
        std::int64_t total = 0;
        // Stops before the level itself, whose step is still to be earned; for level 1 the loop
        // does not run and the total is 0.
        for (std::int32_t l = 1; l < level; ++l) {
            total += LevelProgress::CalculateXpToNextLevel(l);
        }
        return total;
    };
    for (const std::int32_t level : {2, 30, 54, 55, 56, 57, 80, 253, 254, 255, 2000}) {
        EXPECT_EQ(LevelProgress::getTotalExpByLevel(level), summed(level)) << "level " << level;
    }
    // Past the level where the curve's single precision runs out, every step is 0.
    EXPECT_EQ(LevelProgress::getTotalExpByLevel(2147483647), summed(2000));
    // A wrapped sum could turn negative, so the sign is checked as well.
    EXPECT_GT(LevelProgress::getTotalExpByLevel(2147483647), 0);
}

// Grid level 0 has no row and gives -1, which must not be used to index a per-row table. At the
// other end, 16 and 40 share row 5.
TEST(LevelCurve, LayoutRowByGridLevel) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {0, -1}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {8, 3}, {12, 4}, {16, 5}, {40, 5}};
    for (const auto& [g, row] : cases) {
        EXPECT_EQ(LevelProgress::LayoutRow(g), row) << "g " << g;
    }
}

struct XpCase {
    const char* name;
    std::int32_t level;
    std::int64_t gathered;  // inside the level
    std::int64_t gain;
    std::int32_t levelAfter;
    std::int64_t currentAfter;
    // Number of GridAdd events expected: 1 when the call raises the level, otherwise 0.
    int gridAdds;
};

class AddXp : public BoardScene, public ::testing::WithParamInterface<XpCase> {};

// Experience is kept in two forms: record().exp is the running total over all levels, currentXP
// only the part inside the present level. With 50 gained at level 1, the gain would cover the
// steps 14 and 21, yet the level rises only to 2 and currentXP becomes 0, while the record keeps
// the full 50.
TEST_P(AddXp, OneCallRaisesAtMostOneLevelAndTheBarRestartsEmpty) {
    const XpCase& c = GetParam();
    Place({});
    record().level = c.level;
    // Level 3 with 20 gathered is stored as 14 + 21 + 20 = 55, and Build has to split it back into
    // level and remainder.
    record().exp = LevelProgress::getTotalExpByLevel(c.level) + c.gathered;
    Build();
    LevelProgress& progress = *LevelProgress::instance;
    ASSERT_EQ(progress.currentXP, c.gathered);
    progress.AddXP(c.gain);
    EXPECT_EQ(progress.currentLevel, c.levelAfter);
    EXPECT_EQ(record().level, c.levelAfter);
    EXPECT_EQ(progress.currentXP, c.currentAfter);
    EXPECT_EQ(record().exp, LevelProgress::getTotalExpByLevel(c.level) + c.gathered + c.gain);
    EXPECT_EQ(Count(EventDefine::GridAdd), c.gridAdds);
    EXPECT_EQ(engine::Prefs().GetString("CURRENT_XP"), std::to_string(c.currentAfter));
    EXPECT_EQ(root().Find("TopBar/LevelText")->GetComponent<engine::Text>()->text(),
              "Lv." + std::to_string(c.levelAfter));
    // The bar is compared with allXP after the call, so after a level-up it is measured against
    // the new level's step. In the OneShort case 28 of 29 are filled.
    const float width = root().Find("TopBar/ExpBar/Fill")->transform().size().x;
    EXPECT_FLOAT_EQ(width, static_cast<float>(c.currentAfter) * LevelProgress::kFullBarWidth /
                               static_cast<float>(progress.allXP));
}

INSTANTIATE_TEST_SUITE_P(Level, AddXp,
                         ::testing::Values(XpCase{"BelowTheThreshold", 1, 0, 13, 1, 13, 0},
                                           XpCase{"ExactlyTheThreshold", 1, 0, 14, 2, 0, 1},
                                           XpCase{"FiftyAtLevelOne", 1, 0, 50, 2, 0, 1},
                                           XpCase{"GatheredPlusGain", 3, 20, 9, 4, 0, 1},
                                           XpCase{"OneShort", 3, 20, 8, 3, 28, 0}),
                         [](const ::testing::TestParamInfo<XpCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(BoardScene, NewPlayerBoardUsesRowOneWithTheAdSlotNext) {
    Place({});
    Build();
    LevelProgress& progress = *LevelProgress::instance;
    EXPECT_EQ(progress.GetGridLevel(), 1);
    EXPECT_EQ(progress.layoutRow(), 1);
    const auto scale = progress.gridLGTransform->transform().localScale();
    EXPECT_FLOAT_EQ(scale.x, 10.0f / 7.0f);
    EXPECT_FLOAT_EQ(progress.dragParent->transform().localScale().y, 10.0f / 7.0f);
    std::int32_t usable = 0;
    std::int32_t ads = 0;
    std::int32_t shown = 0;
    for (std::int32_t i = 0; i < 25; ++i) {
        ItemSlot& slot = *SlotObject(i).GetComponent<ItemSlot>();
        usable += slot.IsEnable() ? 1 : 0;
        ads += slot.isADGrid ? 1 : 0;
        shown += slot.gameObject().activeSelf() ? 1 : 0;
        // At grid level 1 the ad slot is the one that unlocks at level 2, one step ahead of what
        // the player has.
        EXPECT_EQ(slot.isADGrid, slot.levelToUnlock == 2) << i;
    }
    EXPECT_EQ(usable, 10);
    EXPECT_EQ(ads, 1);
    // The ten usable slots and the single ad slot; the other 14 are hidden.
    EXPECT_EQ(shown, 11);
    EXPECT_EQ(MergeManager::instance->GetAdGridItemSlot()->index, 10);
}

// Each grid level shows the rows the layout table keeps: 5 − bottomGridHidden of the 5 rows.
TEST_F(BoardScene, EveryGridLevelShowsTheRowsOfItsLayoutRow) {
    Place({});
    Build();
    LevelProgress& progress = *LevelProgress::instance;
    for (std::int32_t grid = 1; grid <= 25; ++grid) {
        progress.ADLevel(grid);
        progress.SetUpBoard();
        Frames(1);
        std::int32_t lastShown = -1;
        for (std::int32_t i = 0; i < 25; ++i) {
            if (SlotObject(i).activeSelf()) {
                lastShown = i;
            }
        }
        // Slots run row by row, five to a row: a last shown index of 10 gives 10 / 5 + 1 = 3 rows.
        const std::int32_t rows = lastShown / 5 + 1;
        // The row is looked up for grid + 1 because the ad slot of the next level is shown too and
        // needs its space.
        const auto row = static_cast<std::size_t>(LevelProgress::LayoutRow(grid + 1));
        EXPECT_EQ(rows, 5 - LevelProgress::bottomGridHidden[row]) << "grid level " << grid;
    }
}

TEST_F(BoardScene, TheBoardIsCentredOnTheScreenAtEveryGridLevel) {
    Place({});
    Build();
    LevelProgress& progress = *LevelProgress::instance;
    const float middle = runtime().options().designSize.x * 0.5f;
    for (std::int32_t grid = 1; grid <= 25; ++grid) {
        progress.ADLevel(grid);
        progress.SetUpBoard();
        Frames(1);
        // The outer columns of the first row, which every grid level shows.
        const float left = SlotObject(0).transform().WorldRect().x;
        const engine::Rect right = SlotObject(4).transform().WorldRect();
        // The midpoint between the left edge of the first column and the right edge of the last
        // has to match the middle of the design width, within a hundredth of a unit.
        EXPECT_NEAR((left + right.x + right.width) * 0.5f, middle, 0.01f) << "grid level " << grid;
    }
}

TEST_F(BoardScene, LevelUpNoticeFollowsTheBoughtSlotsAndLevelTwenty) {
    Place({});
    test::NoticesDouble shown;
    const auto noticesInstalled = Install<Notices>(shown);
    const std::vector<std::string>& notices = shown.all;
    Build();
    LevelProgress& progress = *LevelProgress::instance;
    // Buys the next slot ahead of the player's level. Level 2 then has nothing new to unlock and
    // its notice carries no content, while level 3 still announces a pond.
    progress.SetGridLevelUp();
    EXPECT_EQ(progress.ADLevel(), 2);
    // allXP is the step of the present level, so adding it raises exactly one level. It has to be
    // read again for each call because it changes with the level.
    progress.AddXP(progress.allXP);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Level up!|");
    progress.AddXP(progress.allXP);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], "Level up!|Unlock a new pond");

    record().level = 20;
    record().exp = LevelProgress::getTotalExpByLevel(20);
    // The record was edited behind the progress object, so the event makes it read level 20 before
    // the next gain.
    EventManager::Instance().DispatchEvent(EventDefine::CityChange, nullptr, nullptr);
    Frames(2);
    progress.AddXP(progress.allXP);
    EXPECT_EQ(progress.currentLevel, 21);
    EXPECT_EQ(notices.back(), "Level up!|");
}

// Levels 7, 13, 14 and 15 have no slot of their own (their rows are full), nor has any level
// above 20: reaching them shows the notice without content.
TEST_F(BoardScene, LevelUpAnnouncesANewPondOnlyWhereASlotUnlocks) {
    Place({});
    test::NoticesDouble shown;
    const auto noticesInstalled = Install<Notices>(shown);
    const std::vector<std::string>& notices = shown.all;
    Build();
    LevelProgress& progress = *LevelProgress::instance;
    // No slot is bought in this test, so level 2 does announce a pond here.
    const std::set<std::int32_t> withoutSlot = {7, 13, 14, 15, 21, 22};
    for (std::int32_t level = 2; level <= 22; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        progress.AddXP(progress.allXP);
        ASSERT_EQ(progress.currentLevel, level);
        // Starting from level 1 with one notice for each level-up, level 5 for example is reached
        // with the fourth notice.
        ASSERT_EQ(notices.size(), static_cast<std::size_t>(level - 1));
        EXPECT_EQ(notices.back(),
                  withoutSlot.contains(level) ? "Level up!|" : "Level up!|Unlock a new pond");
    }
}

TEST_F(BoardScene, OlderAdLevelKeyMovesToTheCityKey) {
    // Written before Build, because the move happens while the scene is being set up. The spelling
    // is part of the stored key and must stay as it is, or saved values are no longer found.
    engine::Prefs().SetInt("CityLEVLE_AD_GRID", 4);
    Place({});
    Build();
    EXPECT_EQ(LevelProgress::instance->ADLevel(), 4);
    EXPECT_FALSE(engine::Prefs().HasKey("CityLEVLE_AD_GRID"));
    EXPECT_EQ(engine::Prefs().GetInt("ShanghaiLEVLE_AD_GRID"), 4);
}

}  // namespace
}  // namespace wumble::testing
