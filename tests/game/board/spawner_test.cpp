/*
 * Runs the house spawner on a board scene and checks when boxes arrive, in which slot and of which
 * kind. A test stores its pieces with Place(), starts the scene with Build(), then moves the clock
 * with Advance() or Frames() and reads the spawner's fields, the pieces and the saved record.
 * Where a test must isolate one source of pieces, it writes the countdown fields directly after
 * Build(). Taps and drags go through screen positions, so the board's own input handling takes
 * part.
 */
#include "game/core/event_args.hpp"
#include "tests/game/board/board_fixture.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

constexpr std::int32_t kUsableAtStart = 10;  // slots with levelToUnlock 1

// Dereferences the static instance without a check, so the tests call it only after Build().
HouseSpawner& Spawner() {
    return *HouseSpawner::instance;
}

TEST_F(BoardScene, TimedBoxArrivesWhenTheCountdownReachesHalfASecondAndOpensItself) {
    Place({});
    Build();
    EXPECT_EQ(Spawner().timerText->text(), "10");
    // 9.3 s of the 10 s leave 0.7 s: still above half a second, so there is no box yet and the
    // text reads 1.
    Advance(9.3f);
    EXPECT_EQ(PieceCount(), 0);
    EXPECT_EQ(Spawner().timerText->text(), "1");
    // 9.7 s in total leave 0.3 s, past the half-second mark, and the box lands in slot 0.
    Advance(0.4f);
    ASSERT_EQ(PieceCount(), 1);
    MergeHouse* piece = PieceIn(0);
    ASSERT_NE(piece, nullptr);
    Frames(1);
    EXPECT_TRUE(piece->isUnpacked);
    EXPECT_EQ(piece->id(), 10001);
    EXPECT_EQ(Count(EventDefine::OpenHouse), 1);
    EXPECT_EQ(StoredId(0), 10001);
    EXPECT_TRUE(record().buildings[0]->isUnpacked);
    // The countdown restarted from the interval.
    EXPECT_GT(Spawner().timer, 9.0f);
}

TEST_F(BoardScene, AFullBoardStopsTheCountdownAndShowsTheFullLook) {
    std::vector<Placed> board;
    // Fills slots 0 to 8 with ids cycling through 10001 to 10005, which leaves slot 9 as the one
    // free slot.
    for (std::int32_t i = 0; i < kUsableAtStart - 1; ++i) {
        board.push_back({i, 10001 + (i % 5)});
    }
    Place(board);
    Build();
    EXPECT_FALSE(Spawner().GetGridFull());
    Advance(10.0f);
    EXPECT_EQ(PieceCount(), kUsableAtStart);
    EXPECT_TRUE(Spawner().GetGridFull());
    EXPECT_TRUE(Spawner().fullText->activeSelf());
    EXPECT_FALSE(Spawner().countDownText->activeSelf());
    // Compared for exact equality after 30 s: a stopped countdown must not move by even one frame.
    const float frozen = Spawner().timer;
    Advance(30.0f);
    EXPECT_EQ(Spawner().timer, frozen);
    EXPECT_EQ(PieceCount(), kUsableAtStart);

    // Selling one frees a slot: the countdown runs again.
    DragBetween(SlotCentre(0), TrashCentre());
    EXPECT_FALSE(Spawner().GetGridFull());
    EXPECT_TRUE(Spawner().countDownText->activeSelf());
    Advance(10.0f);
    EXPECT_EQ(PieceCount(), kUsableAtStart);
}

// One absence from the game. The expected boxes are the whole 10 s intervals in it, limited by the
// free slots and not below zero: 35 s give 3, while 95 s would give 9 but only 4 slots are free.
struct CatchUpCase {
    const char* name;
    std::int32_t occupied;  // of the 10 usable slots
    std::int32_t seconds;
    std::int32_t boxes;
};

class CatchUp : public BoardScene, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUp, BoxesAppearOneSecondAfterTheReturn) {
    const CatchUpCase& c = GetParam();
    std::vector<Placed> board;
    for (std::int32_t i = 0; i < c.occupied; ++i) {
        board.push_back({i, 10010});
    }
    Place(board);
    Build();
    ReOpenGameArgs args;
    args.seconds = c.seconds;
    EventManager::Instance().DispatchEvent(EventDefine::ReOpenGame, nullptr, &args);
    // 0.9 s and then 1.1 s bracket the one-second delay. Both are far below the 10 s interval, so
    // the ordinary countdown cannot add a box of its own.
    Advance(0.9f);
    EXPECT_EQ(PieceCount(), c.occupied);
    Advance(0.2f);
    EXPECT_EQ(PieceCount(), c.occupied + c.boxes);
}

INSTANTIATE_TEST_SUITE_P(Spawner, CatchUp,
                         ::testing::Values(CatchUpCase{"NinetyFiveSecondsFourFree", 6, 95, 4},
                                           CatchUpCase{"ThirtyFiveSecondsFourFree", 6, 35, 3},
                                           CatchUpCase{"LongAbsenceFillsTheBoard", 0, 3600, 10},
                                           CatchUpCase{"NegativeSecondsNothing", 6, -50, 0},
                                           CatchUpCase{"FullBoardNothing", 10, 95, 0}),
                         [](const ::testing::TestParamInfo<CatchUpCase>& caseInfo) {
                             // GoogleTest appends this to the test's name, so each case name must
                             // be unique and made of letters, digits or underscores.
                             return std::string(caseInfo.param.name);
                         });

TEST_F(BoardScene, CatchUpWithoutAnIntervalPlacesNothing) {
    Place({});
    Build();
    // Without an interval there is nothing to count the seconds by, and the answer is 0.
    Spawner().timeToSpawnNewChest = 0.0f;
    EXPECT_EQ(Spawner().CatchUpCount(95), 0);
    Spawner().timeToSpawnNewChest = 10.0f;
    EXPECT_EQ(Spawner().CatchUpCount(95), 9);
    // The interval would allow 100 million boxes; the ten free slots cap the count.
    EXPECT_EQ(Spawner().CatchUpCount(1'000'000'000), kUsableAtStart);
}

TEST_F(BoardScene, TurntablePrizesWaitWhileFullAndArriveNewestFirst) {
    std::vector<Placed> board;
    for (std::int32_t i = 0; i < kUsableAtStart; ++i) {
        board.push_back({i, 10001});
    }
    Place(board);
    Build();
    EXPECT_FALSE(Spawner().SpawnNewHouseDirect(10007, ChestType::normal, StatisticSource::TURNTABLE,
                                               SpawnSource::Time));
    EXPECT_FALSE(Spawner().SpawnNewHouseDirect(10008, ChestType::normal, StatisticSource::TURNTABLE,
                                               SpawnSource::Time));
    // Other sources are dropped.
    EXPECT_FALSE(Spawner().SpawnNewHouseDirect(10009, ChestType::normal, StatisticSource::DEFAULT,
                                               SpawnSource::Time));
    // All three calls returned false, so only the stack's size tells the two prizes that were kept
    // from the one that was dropped.
    EXPECT_EQ(BuildingStackManager::Instance().GetStack().size(), 2u);
    DragBetween(SlotCentre(3), TrashCentre());
    Frames(2);
    // The stack hands out its newest entry first: 10008 goes into the slot just freed, and 10007
    // waits for the next one.
    EXPECT_EQ(StoredId(3), 10008);
    DragBetween(SlotCentre(4), TrashCentre());
    Frames(2);
    EXPECT_EQ(StoredId(4), 10007);
    EXPECT_TRUE(BuildingStackManager::Instance().GetStack().empty());
}

TEST_F(BoardScene, BoxButtonTapShortensTheCountdownAndAFullBoardOffersTheAdSlot) {
    Place({});
    Build();
    Advance(1.0f);
    const float before = Spawner().timer;
    Tap(root().Find("BoxButton")->transform().WorldCenter());
    // The tap takes one second off. The 3/60 accounts for three frames passing during the tap, and
    // the tolerance is slightly more than one frame.
    EXPECT_NEAR(Spawner().timer, before - 1.0f - 3.0f / 60.0f, 0.02f);
    EXPECT_EQ(CountAnalytics("Homepage_generate_click"), 1);

    std::vector<Placed> board;
    for (std::int32_t i = 0; i < kUsableAtStart; ++i) {
        board.push_back({i, 10001});
    }
    Place(board);
    // The board is already built, so the new placement takes effect through this event and the
    // frames after it.
    EventManager::Instance().DispatchEvent(EventDefine::CityChange, nullptr, nullptr);
    Frames(10);
    ASSERT_TRUE(Spawner().GetGridFull());
    Tap(root().Find("BoxButton")->transform().WorldCenter());
    EXPECT_EQ(Count(EventDefine::GridUpgradeClick), 1);
    EXPECT_TRUE(root().Find("ADUpgradeSlotDialog/panel")->activeSelf());
}

TEST_F(BoardScene, MysteryLevelsFirstFromDiscoveryThenFromTheTable) {
    Place({});
    record().discoverRebuild = 9;
    Build();
    // The first answer is one below the discovery, 9 - 1 = 8. Later answers are drawn, so the loop
    // can check only their range.
    EXPECT_EQ(Spawner().GetMysterySpawnLevel(), 8);
    for (int i = 0; i < 50; ++i) {
        const std::int32_t level = Spawner().GetMysterySpawnLevel();
        EXPECT_GE(level, 3);
        EXPECT_LE(level, 9);
    }
}

TEST_F(BoardScene, BelowDiscoveryFiveTheTimerNeverPreparesAMysteryBox) {
    Place({});
    record().discoverRebuild = 4;
    Build();
    // At a chance of one in ten, 200 draws without a single mystery box would be practically
    // impossible, so passing shows that the gate holds.
    for (int i = 0; i < 200; ++i) {
        Spawner().CheckNextNewHouse();
        ASSERT_FALSE(Spawner().isNextMystery);
    }
    record().discoverRebuild = 10;
    int mystery = 0;
    // About 40 of 400 are expected with a standard deviation near 6, so the accepted 16 to 79
    // leaves room for chance.
    for (int i = 0; i < 400; ++i) {
        Spawner().CheckNextNewHouse();
        mystery += Spawner().isNextMystery ? 1 : 0;
    }
    // About one in ten.
    EXPECT_GT(mystery, 15);
    EXPECT_LT(mystery, 80);
}

TEST_F(BoardScene, FasterBoxRestartsFromFiveSeconds) {
    Place({});
    Build();
    // Installed after Build(), so the first countdown still starts at ten seconds and only the
    // restart uses five.
    test::BoostsDouble boosts;
    boosts.fasterBox = true;
    const auto boostsInstalled = Install<Boosts>(boosts);
    int frames = 0;
    // Steps single frames to stop on the very frame the box arrives, before the restarted timer
    // loses any time. The limit of 700 frames is over 11 s at 60 frames a second.
    while (PieceCount() == 0 && frames < 700) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(PieceCount(), 1);
    EXPECT_FLOAT_EQ(Spawner().timer, 5.0f);
    Frames(1);
    // The fill is measured against the full 10 s even when the countdown starts at 5, so it begins
    // at about one half.
    EXPECT_NEAR(Spawner().chestFill->fillAmount(), 1.0f - Spawner().timer / 10.0f, 1e-4f);
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

TEST_F(BoardScene, CampaignPlayersGetAPuzzlePieceEveryThirtySecondsWhileNoneIsShowing) {
    engine::Prefs().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
    test::LaunchPageDouble launchPage;
    launchPage.ended = true;
    const auto launchPageInstalled = Install<LaunchPage>(launchPage);
    test::ScreensDouble screens;
    const auto screensInstalled = Install<Screens>(screens);
    std::vector<Placed> board;
    for (std::int32_t i = 1; i < 10; ++i) {
        board.push_back({i, 10001});
    }
    Place(board);
    record().discover = 3;
    Build();
    // Slot 0 is the only free one; the timed box would take it first, so stop the countdown.
    Spawner().timeToSpawnNewChest = 1.0e6f;
    Spawner().timer = 1.0e6f;
    // 29 s and then 30.5 s bracket the thirty-second wait.
    Advance(29.0f);
    EXPECT_EQ(PieceIn(0), nullptr);
    Advance(1.5f);
    ASSERT_NE(PieceIn(0), nullptr);
    EXPECT_EQ(PieceIn(0)->chestType(), ChestType::puzzle);
    EXPECT_TRUE(Spawner().isPuzzleShowing);
    EXPECT_FALSE(PieceIn(0)->isUnpacked);

    Tap(SlotCentre(0));
    Frames(1);
    EXPECT_EQ(screens.Count(ScreenId::Puzzle), 1);
    EXPECT_EQ(PieceIn(0), nullptr);
    EXPECT_EQ(StoredId(0), 0);
    EXPECT_EQ(Count(EventDefine::PuzzleDestory), 1);
    EXPECT_FALSE(Spawner().isPuzzleShowing);
    // The wait starts afresh once the piece has been tapped away, so the same bracket holds again.
    Advance(29.0f);
    EXPECT_EQ(PieceIn(0), nullptr);
    Advance(1.5f);
    EXPECT_NE(PieceIn(0), nullptr);
}

TEST_F(BoardScene, OrganicPlayersGetNoPuzzlePiece) {
    test::LaunchPageDouble launchPage;
    launchPage.ended = true;
    const auto launchPageInstalled = Install<LaunchPage>(launchPage);
    Place({});
    record().discover = 3;
    Build();
    Spawner().timeToSpawnNewChest = 1.0e6f;
    Spawner().timer = 1.0e6f;
    // Long enough for two thirty-second waits. With the countdown out of the way, any piece on the
    // board would be a puzzle piece.
    Advance(70.0f);
    EXPECT_EQ(PieceCount(), 0);
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

// The spawner's first check must already see the slots the player's level opens.
TEST_F(BoardScene, AtLevelTwentyTheLastSlotIsFreeFromTheFirstFrame) {
    std::vector<Placed> board;
    for (std::int32_t i = 0; i < 24; ++i) {
        board.push_back({i, 10001 + i % 20});
    }
    Place(board);
    record().level = 20;
    record().exp = LevelProgress::getTotalExpByLevel(20);
    Build();
    EXPECT_FALSE(Spawner().GetGridFull());
    Advance(10.0f);
    // Slots 0 to 23 were taken, so the box goes into slot 24, and with it the board is full.
    EXPECT_EQ(StoredId(24), 10001);
    EXPECT_TRUE(Spawner().GetGridFull());
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

TEST_F(BoardScene, TheFirstTimedMysteryBoxHasTheLevelBelowTheDiscoveryAndStaysClosed) {
    Place({});
    record().discoverRebuild = 9;
    Build();
    // Set by hand so that the test does not depend on the one-in-ten draw.
    Spawner().isNextMystery = true;
    Advance(10.0f);
    MergeHouse* piece = PieceIn(0);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->chestType(), ChestType::mystery);
    EXPECT_EQ(piece->buildingLevel(), 8);
    EXPECT_FALSE(piece->isUnpacked);
    EXPECT_EQ(Count(EventDefine::OpenHouse), 0);
    // The fallback passed here is 1, so reading 0 proves that the flag was stored.
    EXPECT_EQ(engine::Prefs().GetInt("is_first_mystery_box", 1), 0);
}

}  // namespace
}  // namespace wumble::testing
