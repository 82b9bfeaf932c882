/*
 * Follows single pieces through their life on a built board: opening a box, producing coins, being
 * lifted to a higher level and being rebuilt from the record. Place writes the buildings, Build
 * turns them into pieces, and Advance or Frames moves time so that effects and production timers
 * run. Results are read on both sides, from the piece and from the city record behind it, since
 * the two have to agree. Production timing starts at a random offset, so the tests work with
 * bounds or with the distance between two productions.
 */
#include "engine/core/random.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/services/coin_ledger.hpp"
#include "tests/game/board/board_fixture.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

struct TapCase {
    const char* name;
    std::int32_t id;
    ChestType type;
    // Experience expected from opening: 0 for a level 1 creature, otherwise its level, so 10005
    // gives 5.
    std::int64_t experience;
    const char* analytics;  // recorded by the tap, or empty
};

class TapBox : public BoardScene, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapBox, AClosedBoxOpensOnlyWhenTappedAndAddsItsLevelAboveOne) {
    const TapCase& c = GetParam();
    Place({{0, c.id, false, c.type}});
    Build();
    // A second passes without a tap, to show that these boxes do not open by themselves.
    Advance(1.0f);
    MergeHouse* piece = PieceIn(0);
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(piece->isUnpacked);
    EXPECT_EQ(Count(EventDefine::OpenHouse), 0);
    const std::int64_t before = record().exp;
    Tap(SlotCentre(0));
    EXPECT_TRUE(piece->isUnpacked);
    EXPECT_TRUE(record().buildings[0]->isUnpacked);
    // An opened box is stored as an ordinary building, so its special type does not come back from
    // the record.
    EXPECT_EQ(record().buildings[0]->type, ChestType::normal);
    EXPECT_EQ(Count(EventDefine::OpenHouse), 1);
    EXPECT_EQ(record().exp - before, c.experience);
    if (*c.analytics != '\0') {
        EXPECT_EQ(CountAnalytics(c.analytics), 1);
    }
    // The opening effect plays over the creature, then leaves the creature in view.
    EXPECT_TRUE(piece->chestOpenEffect->activeInHierarchy());
    // Just past the end of the effect, when the piece has to show the creature and no longer the
    // chest.
    Advance(MergeHouse::kChestOpenEffectSeconds + 0.1f);
    EXPECT_FALSE(piece->chestOpenEffect->activeInHierarchy());
    EXPECT_TRUE(piece->unpackedObject->activeInHierarchy());
    EXPECT_FALSE(piece->chestObject->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Piece, TapBox,
                         ::testing::Values(TapCase{"MysteryLevelOne", 10001, ChestType::mystery, 0,
                                                   "Homepage_Mystery_Click"},
                                           TapCase{"MysteryLevelFive", 10005, ChestType::mystery, 5,
                                                   "Homepage_Mystery_Click"},
                                           TapCase{"FreeLevelFour", 10004, ChestType::free, 4,
                                                   "Homepage_Gift_Click"}),
                         [](const ::testing::TestParamInfo<TapCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// A packed box of the normal type needs no tap: it opens during Build and sends the one event. The
// piece stored as open sends none.
TEST_F(BoardScene, AStoredPackedNormalBoxOpensWithOneEventAndAStoredOpenPieceWithNone) {
    Place({{0, 10002, false}, {1, 10003, true}});
    Build();
    EXPECT_TRUE(PieceIn(0)->isUnpacked);
    EXPECT_TRUE(PieceIn(1)->isUnpacked);
    EXPECT_EQ(Count(EventDefine::OpenHouse), 1);
}

struct ProductionCase {
    const char* name;
    bool doubleIncome;
    float crit;
    std::int64_t factor;
};

class Production : public BoardScene, public ::testing::WithParamInterface<ProductionCase> {};

TEST_P(Production, EveryProductionPaysBaseTimesTheBoosts) {
    const ProductionCase& c = GetParam();
    Place({{0, 10004}});
    test::BoostsDouble boosts;
    boosts.doubleCoin = c.doubleIncome;
    // The crit chance. The cases use only 0 and 1, so the random draw cannot affect the result.
    boosts.buffs[2] = c.crit;
    Build();
    // Over the scene's own boosts.
    const auto boostsInstalled = Install<Boosts>(boosts);
    // The first production comes after 3.5 seconds at the latest and the next ones 2.5 seconds
    // apart, so 3.5, 6.0 and 8.5 give at least three within ten seconds.
    Advance(10.0f);
    ASSERT_GE(coinsAdded.size(), 3u);
    const std::int64_t base = GetProductionOfLevel(4);
    for (const std::int64_t added : coinsAdded) {
        EXPECT_EQ(added, base * c.factor);
    }
    MergeHouse* piece = PieceIn(0);
    EXPECT_EQ(piece->lastProduction(), base * c.factor);
}

// The boosts multiply: double income and a crit together pay 2 * 2 = 4 times the base.
INSTANTIATE_TEST_SUITE_P(Piece, Production,
                         ::testing::Values(ProductionCase{"Plain", false, 0.0f, 1},
                                           ProductionCase{"DoubleIncome", true, 0.0f, 2},
                                           ProductionCase{"CritAlways", false, 1.0f, 2},
                                           ProductionCase{"DoubleAndCrit", true, 1.0f, 4}),
                         [](const ::testing::TestParamInfo<ProductionCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(BoardScene, FirstProductionComesBetweenOneAndAHalfAndThreeAndAHalfSeconds) {
    std::vector<Placed> board;
    for (std::int32_t i = 0; i < 10; ++i) {
        board.push_back({i, 10001});
    }
    Place(board);
    Build();
    // Just short of the earliest start at 1.5 seconds; the next step ends at 3.55, just past the
    // latest at 3.5. A second production cannot come before 1.5 + 2.5 = 4.0 seconds, so ten pieces
    // give exactly ten payments.
    Advance(1.45f);
    EXPECT_TRUE(coinsAdded.empty());
    Advance(2.1f);
    EXPECT_EQ(coinsAdded.size(), 10u);
    // The pop-up shows what went to the balance, and hides again.
    MergeHouse* piece = PieceIn(0);
    EXPECT_EQ(piece->productionText->text(),
              Service<CoinLedger>::Get().GetSuffix(piece->lastProduction()));
}

TEST_F(BoardScene, AnOpenPieceProducesEvery150FramesOfASixtiethOfASecond) {
    Place({{0, 10001}});
    Build();
    const MergeHouse& piece = *PieceIn(0);
    std::vector<int> productionFrames;
    // Twenty seconds in single frames, enough for at least six productions even with the latest
    // start.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        const float before = piece.productionTimer;
        Frames(1);
        // The timer restarts from 0 at each production.
        if (piece.productionTimer < before) {
            productionFrames.push_back(frame);
        }
    }
    ASSERT_GE(productionFrames.size(), 6u);
    // Only the distances between productions are compared; the time to the first one is random and
    // is left out.
    for (std::size_t i = 1; i < productionFrames.size(); ++i) {
        EXPECT_EQ(productionFrames[i] - productionFrames[i - 1], 150) << "production " << i;
    }
}

TEST_F(BoardScene, RaisingTheSpawnLevelLiftsEveryLowerPiece) {
    Place({{0, 10001}, {1, 10002, false}, {2, 10003}, {3, 10005}});
    record().spawnLevel = 2;
    Build();
    // Pieces below level 3 are raised to it, the packed one included; 10003 is already there and
    // 10005 must not be lowered.
    city().SetSpawnLevel(3);
    EXPECT_EQ(StoredId(0), 10003);
    EXPECT_EQ(StoredId(1), 10003);
    EXPECT_EQ(StoredId(2), 10003);
    EXPECT_EQ(StoredId(3), 10005);
    EXPECT_EQ(PieceIn(1)->lvlText->text(), "3");
}

TEST_F(BoardScene, CityChangeRebuildsEveryPieceFromTheRecord) {
    Place({{0, 10001}});
    Build();
    // The record is edited directly: slot 0 is emptied and slot 7 filled. The event then makes the
    // board follow, and the old piece has to disappear as well as the new one appear.
    city().SetBuilding(0, nullptr);
    city().SetBuilding(7, std::make_shared<Building>(10006, true, ChestType::normal));
    EventManager::Instance().DispatchEvent(EventDefine::CityChange, nullptr, nullptr);
    Frames(2);
    EXPECT_EQ(PieceIn(0), nullptr);
    ASSERT_NE(PieceIn(7), nullptr);
    EXPECT_EQ(PieceIn(7)->id(), 10006);
    EXPECT_EQ(PieceCount(), 1);
}

}  // namespace
}  // namespace wumble::testing
