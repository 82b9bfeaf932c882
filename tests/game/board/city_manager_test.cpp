// The operations of the city manager on the current city.
#include "game/board/city_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <numeric>

#include "engine/scene/scene.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_manager.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/services/boosts.hpp"
#include "game/services/city_switch.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "game/services/tasks.hpp"
#include "tests/game/board/city_test_support.hpp"

namespace wumble::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::shared_ptr<Building> Piece(std::int32_t id, bool unpacked = true,
                                ChestType type = ChestType::normal) {
    return std::make_shared<Building>(id, unpacked, type);
}

const BuildingSData& Record(std::int32_t id) {
    const BuildingSData* record =
        WumbleStaticDataManager::Instance().getDictData<BuildingSData>(id);
    EXPECT_NE(record, nullptr) << id;
    return *record;
}

// The experiments of the city: the gift-box strategy and the city-switch experiment.
class CityExperiments final : public Experiments::Null {
  public:
    // With 1 the mystery level equals the discovery level in the cases of PuzzleAndMysteryLevels;
    // with 0 it drops back from discovery 12 on.
    std::int32_t strategy = 1;
    bool citySwitch = false;
    std::int32_t GetGiftBoxStrategy() override { return strategy; }
    bool IsCitySwitchExp() override { return citySwitch; }
};

class Switcher final : public CitySwitch::Null {
  public:
    // Refuses by default. The red dot cases show that this answer matters when the city-switch
    // experiment is on: with it off, the dot appears although this is false.
    bool can = false;
    bool CanSwitchCity() override { return can; }
};

class CityManagerTest : public CityFixture {
  protected:
    void SetUp() override {
        CityFixture::SetUp();
        manager = std::make_unique<TestCityManager>();
    }
    void TearDown() override {
        // The board city is released before the manager is destroyed, because some tests register
        // this manager with UseBoardCity and the pointer would otherwise outlive it.
        UseBoardCity(nullptr);
        manager.reset();
        CityFixture::TearDown();
    }

    // Looks up the current city on each call, so after a city change it names another object,
    // while a reference taken earlier still points to the old city.
    City& city() { return manager->currentCity(); }
    // Empties the board.
    void ClearBoard() {
        // Setting a slot to null leaves an empty building in it, not a null pointer, which is why
        // tests may dereference any slot afterwards. It also marks the city as unsaved, so tests
        // that check shouldSave call Save after clearing.
        for (std::int32_t i = 0; i < 25; ++i) {
            manager->SetBuilding(i, nullptr);
        }
    }

    std::unique_ptr<TestCityManager> manager;
};

// The id can change in three ways here: through Upgrade, through SetID and by a plain write to the
// field. The record has to match the id after each of them, so a cached record must be checked
// against the current id and not just refreshed inside the setters. Id 10050 is the last step,
// where Upgrade returns false and leaves the id as it was.
TEST_F(CityManagerTest, BuildingFollowsItsRecord) {
    Building building(10049, true, ChestType::normal);
    EXPECT_EQ(building.GetExp(), 49);
    ASSERT_NE(building.staticData(), nullptr);
    EXPECT_EQ(building.staticData()->id, 10049);
    EXPECT_TRUE(building.Upgrade());
    EXPECT_EQ(building.id, 10050);
    EXPECT_EQ(building.GetExp(), 50) << "the cached record follows the new id";
    EXPECT_FALSE(building.Upgrade()) << "the top of the ladder";
    EXPECT_EQ(building.id, 10050);

    building.SetID(10002);
    EXPECT_EQ(building.staticData()->level, 2);
    building.id = 10007;  // set directly: the cache still follows
    EXPECT_EQ(building.GetExp(), 7);

    Building empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.staticData(), nullptr);
    EXPECT_FALSE(empty.Upgrade());
    // An id without a record yields a null record and 0 experience instead of failing, so callers
    // of staticData must check for null.
    Building unknown(424242, true, ChestType::normal);
    EXPECT_EQ(unknown.staticData(), nullptr);
    EXPECT_EQ(unknown.GetExp(), 0);
    EXPECT_FALSE(unknown.Upgrade());
}

// A call with an index outside 0 to 24, or a move onto the same slot, must leave both the pieces
// and the unsaved mark alone. The three ids are the expected contents of slots 0, 3 and 24 after
// the operation, with 0 for an empty slot. Swapping 24 with 3 moves 10006 into the empty slot and
// leaves 0 in slot 3.
TEST_F(CityManagerTest, SlotOperationsIgnoreWhatIsOutsideTheBoard) {
    struct Case {
        const char* name;
        std::function<void(CityManager&)> op;
        bool applies;
        std::int32_t idAt0, idAt3, idAt24;
    };
    // Before each case: slot 0 holds 10005, slot 3 holds 10006, slot 24 is empty.
    const Case cases[] = {
        {"set inside", [](CityManager& m) { m.SetBuilding(24, Piece(10009)); }, true, 10005, 10006,
         10009},
        {"set nothing empties", [](CityManager& m) { m.SetBuilding(0, nullptr); }, true, 0, 10006,
         0},
        {"set at 25", [](CityManager& m) { m.SetBuilding(25, Piece(10009)); }, false, 10005, 10006,
         0},
        {"set at -1", [](CityManager& m) { m.SetBuilding(-1, Piece(10009)); }, false, 10005, 10006,
         0},
        {"move", [](CityManager& m) { m.MoveBuilding(0, 24); }, true, 0, 10006, 10005},
        {"move onto itself", [](CityManager& m) { m.MoveBuilding(3, 3); }, false, 10005, 10006, 0},
        {"move from -1", [](CityManager& m) { m.MoveBuilding(-1, 3); }, false, 10005, 10006, 0},
        {"move to 25", [](CityManager& m) { m.MoveBuilding(0, 25); }, false, 10005, 10006, 0},
        {"swap", [](CityManager& m) { m.SwapBuilding(0, 3); }, true, 10006, 10005, 0},
        {"swap with empty", [](CityManager& m) { m.SwapBuilding(24, 3); }, true, 10005, 0, 10006},
        {"swap outside", [](CityManager& m) { m.SwapBuilding(3, 99); }, false, 10005, 10006, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoard();
        manager->SetBuilding(0, Piece(10005));
        manager->SetBuilding(3, Piece(10006));
        // The SetBuilding calls above have marked the city as unsaved. Saving clears that mark, so
        // shouldSave below reports on the tested operation alone.
        manager->Save(false);
        c.op(*manager);
        EXPECT_EQ(manager->shouldSave(), c.applies);
        EXPECT_EQ(city().buildings[0]->id, c.idAt0);
        EXPECT_EQ(city().buildings[3]->id, c.idAt3);
        EXPECT_EQ(city().buildings[24]->id, c.idAt24);
        for (const auto& slot : city().buildings) {
            EXPECT_NE(slot, nullptr) << "every slot holds a building";
        }
    }
}

// Moving and swapping hand over the shared pointer and do not copy the building. The comparisons
// are of pointers, so an equal copy in the new slot would fail. Code that holds the piece relies
// on this when it changes a flag through its own pointer.
TEST_F(CityManagerTest, MovedPiecesKeepTheirBuildingObject) {
    auto piece = Piece(10005);
    manager->SetBuilding(0, piece);
    manager->MoveBuilding(0, 7);
    EXPECT_EQ(city().buildings[7], piece);
    piece->isUnpacked = false;
    EXPECT_FALSE(city().buildings[7]->isUnpacked)
        << "a change on the piece is a change of the city";
    manager->SwapBuilding(7, 8);
    EXPECT_EQ(city().buildings[8], piece);
}

// The city keeps two high marks: discover, and discoverRebuild, which starts again after a
// rebuild. The return value and the events depend on the second one. In the last row level 4 is
// below discover 9 but above discoverRebuild 3, so both events are raised, discover stays at 9 and
// discoverRebuild becomes 4. A campaign player gets the same result without the MergeDiscover
// event.
TEST_F(CityManagerTest, BuildingLevelUpRaisesDiscoveryForNewLevelsOnly) {
    struct Case {
        const char* name;
        bool campaign;
        std::int32_t discover, discoverRebuild, level;
        bool expected;
        std::vector<std::string> events;
        std::int32_t discoverAfter;
    };
    const std::string discoverEvent(EventDefine::MergeDiscover.Name());
    const std::string rebuildEvent(EventDefine::MergeRebuildDiscover.Name());
    const Case cases[] = {
        {"equal level", false, 5, 5, 5, false, {}, 5},
        {"lower level", false, 8, 6, 4, false, {}, 8},
        {"new for an organic player", false, 5, 5, 6, true, {discoverEvent, rebuildEvent}, 6},
        {"new for a campaign player", true, 5, 5, 6, true, {rebuildEvent}, 6},
        {"new since the rebuild only", false, 9, 3, 4, true, {discoverEvent, rebuildEvent}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", c.campaign ? 1 : 0);
        // The cases share one store. Without this, the level 6 written by one case could satisfy
        // the check of the next.
        store().DeleteKey("ALL_CITY_MAX_LEVEL");
        city().discover = c.discover;
        city().discoverRebuild = c.discoverRebuild;
        manager->Save(true);
        EventLog log;
        const BuildingSData& record = Record(10000 + c.level);
        EXPECT_EQ(manager->BuildingLevelUp(record, c.level), c.expected);
        EXPECT_EQ(log.Names(), c.events);
        for (const auto& e : log.entries) {
            EXPECT_EQ(e.sender, manager.get());
            EXPECT_EQ(e.building, &record);
        }
        EXPECT_EQ(city().discover, c.discoverAfter);
        EXPECT_EQ(city().discoverRebuild, std::max(c.discoverRebuild, c.level));
        EXPECT_EQ(manager->shouldSave(), c.expected || c.discover < c.level);
        // The highest level across cities is checked just where the level passes discover, as in
        // the two rows that go from 5 to 6.
        if (c.discover < c.level) {
            EXPECT_EQ(store().GetInt("ALL_CITY_MAX_LEVEL", 0), c.level);
        }
    }
}

// Level n is counted at index n - 1, so level 3 lands in entry 2 and level 50 in entry 49. Levels
// 0 and 51 have no entry: they raise mergeCount but must not write outside the array, which gives
// five merges and a sum of three.
TEST_F(CityManagerTest, MergesAndOpenedBoxesAreCounted) {
    manager->Merge(3);
    manager->Merge(3);
    manager->Merge(50);
    manager->Merge(0);  // outside the counts: only the merge counts
    manager->Merge(51);
    EXPECT_EQ(city().mergeCount, 5);
    EXPECT_EQ(city().BuildingGot[2], 2);
    EXPECT_EQ(city().BuildingGot[49], 1);
    EXPECT_EQ(std::accumulate(city().BuildingGot.begin(), city().BuildingGot.end(), 0), 3);

    // Clears the mark left by the merges, so that the check below sees what GotBuilding does by
    // itself.
    manager->Save(true);
    manager->GotBuilding(4);
    EXPECT_EQ(city().BuildingGot[3], 1);
    EXPECT_FALSE(manager->shouldSave()) << "GotBuilding alone does not mark the city";
}

// A normal box raises openNormal and the count of its level, here entry 3 for level 4, unless it
// is an initial box. Mystery and free boxes share openMystery, whether initial or not, and puzzle
// boxes raise none of these counters. In all eight cases the city is marked as unsaved, even when
// no counter moved.
TEST_F(CityManagerTest, OpenChestCountsByBoxKind) {
    struct Case {
        ChestType type;
        bool isInitBox;
        std::int32_t normal, mystery, gotLevel4;
    };
    const Case cases[] = {
        {ChestType::normal, false, 1, 0, 1},  {ChestType::normal, true, 0, 0, 0},
        {ChestType::mystery, false, 0, 1, 0}, {ChestType::mystery, true, 0, 1, 0},
        {ChestType::free, false, 0, 1, 0},    {ChestType::free, true, 0, 1, 0},
        {ChestType::puzzle, false, 0, 0, 0},  {ChestType::puzzle, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Packs both inputs into one number for the trace: the last digit is 1 for an initial box
        // and 0 otherwise, and the digits before it are the box type.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + (c.isInitBox ? 1 : 0));
        city().openNormal = 0;
        city().openMystery = 0;
        std::fill(city().BuildingGot.begin(), city().BuildingGot.end(), 0);
        manager->Save(true);
        manager->OpenChest(Building(10004, true, c.type), c.isInitBox);
        EXPECT_EQ(city().openNormal, c.normal);
        EXPECT_EQ(city().openMystery, c.mystery);
        EXPECT_EQ(city().BuildingGot[3], c.gotLevel4);
        EXPECT_TRUE(manager->shouldSave());
    }
}

TEST_F(CityManagerTest, CountersLevelsAndExperience) {
    EventLog log;
    manager->BuyBuilding();
    manager->BuyBuilding();
    EXPECT_EQ(city().buyCount, 2);
    EXPECT_THAT(log.Names(), ElementsAre("Merge::BuyHouse", "Merge::BuyHouse"));

    // Going up and then down separates the two fields: level follows the last call to 4, while
    // maxLevel keeps the peak of 6.
    manager->SetLevel(6);
    manager->SetLevel(4);
    EXPECT_EQ(city().level, 4);
    EXPECT_EQ(city().maxLevel, 6);

    manager->AddExp(40);
    manager->AddExp(2);
    EXPECT_EQ(manager->GetExp(), 42);
    // 42 plus the largest value would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++. The sum has to stop at the bound instead.
    manager->AddExp(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(manager->GetExp(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(CityManagerTest, TheSpawnRecordFollowsTheSpawnLevelAlsoForListenersOfTheChange) {
    ASSERT_NE(manager->GetDefaultSpawnStaticData(), nullptr);
    EXPECT_EQ(manager->GetDefaultSpawnStaticData()->id, 10001);

    EventLog log;
    std::int32_t seenByListener = 0;
    // Asks for the spawn record from inside the event. If the event were raised before the cached
    // record was renewed, the listener would still see 10001 in place of 10003. A null record is
    // noted as -1, apart from the starting 0 that means the event never came.
    log.onEvent = [&](const EventLog::Entry& e) {
        if (e.name == EventDefine::SpawnLevelChange) {
            const BuildingSData* record = manager->GetDefaultSpawnStaticData();
            seenByListener = record ? record->id : -1;
        }
    };
    manager->SetSpawnLevel(3);
    EXPECT_THAT(log.Names(), ElementsAre("City::SpawnLevelChange"));
    EXPECT_EQ(seenByListener, 10003);
    EXPECT_EQ(city().spawnLevel, 3);
    EXPECT_EQ(manager->GetDefaultSpawnStaticData()->id, 10003);

    manager->SetSpawnLevel(60);
    EXPECT_EQ(manager->GetDefaultSpawnStaticData(), nullptr) << "no building of that level";

    // The default building does not follow the spawn level: after SetSpawnLevel(3) and
    // SetSpawnLevel(60) it is still the packed first-level piece.
    auto fresh = manager->GetDefaultBuilding();
    EXPECT_EQ(fresh->id, 10001);
    EXPECT_FALSE(fresh->isUnpacked);
    EXPECT_EQ(fresh->type, ChestType::normal);
}

TEST_F(CityManagerTest, IncomeCountsUnpackedPiecesOnly) {
    ClearBoard();
    EXPECT_EQ(manager->GetIncrease(), 0);
    // Production 5 at level 1 and 20 at level 3 (every 2.5 s): 2 and 8 coins per second.
    manager->SetBuilding(0, Piece(10001));
    manager->SetBuilding(5, Piece(10001));
    manager->SetBuilding(9, Piece(10003));
    // The packed piece and the id without a record below add nothing, so the total stays at the 12
    // coins per second of the three pieces above.
    manager->SetBuilding(10, Piece(10003, false));
    manager->SetBuilding(11, Piece(424242));
    EXPECT_EQ(manager->GetIncrease(), 2 + 2 + 8);
}

// The productions are added up and divided by 2.5 seconds, so {5, 20} gives 25 / 2.5 = 10. Two
// maximal pieces give 2 / 2.5 = 0.8 of the bound and must not be clamped, although their plain sum
// already exceeds 64 bits. Three give 1.2 of it and are clamped. Clamping the sum before the
// division would therefore give wrong results.
TEST_F(CityManagerTest, IncomeSaturatesAtTheLargestInteger) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(CityManager::SumIncrease({}), 0);
    EXPECT_EQ(CityManager::SumIncrease({5, 20}), 10);
    EXPECT_EQ(CityManager::SumIncrease(std::vector<std::int64_t>(25, kMax)), kMax);
    EXPECT_EQ(CityManager::SumIncrease({kMax, kMax, kMax}), kMax);
    EXPECT_LT(CityManager::SumIncrease({kMax, kMax}), kMax) << "two pieces stay below the bound";
}

// The search takes the lowest slot that has a partner, then the lowest partner for it. In the
// fourth case slots 3 and 8 form a pair that is complete sooner, but slot 1 comes first and pairs
// with 9, not 12. Both pieces must be unpacked and able to upgrade, so two pieces of 10050 are
// passed over. {-1, -1} means no pair.
TEST_F(CityManagerTest, FindSameTwoBuildingIndexFindsTheLowestMergeablePair) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::shared_ptr<Building>>> board;
        std::array<std::int32_t, 2> expected;
    };
    const Case cases[] = {
        {"empty board", {}, {-1, -1}},
        {"no equal pair", {{0, Piece(10001)}, {1, Piece(10002)}}, {-1, -1}},
        {"a pair", {{2, Piece(10004)}, {7, Piece(10004)}}, {2, 7}},
        {"the lowest first and its lowest partner",
         {{1, Piece(10006)},
          {3, Piece(10002)},
          {8, Piece(10002)},
          {9, Piece(10006)},
          {12, Piece(10006)}},
         {1, 9}},
        {"packed pieces do not pair",
         {{0, Piece(10003, false)}, {4, Piece(10003)}, {6, Piece(10003, false)}},
         {-1, -1}},
        {"the top of the ladder does not merge",
         {{0, Piece(10050)}, {1, Piece(10050)}, {5, Piece(10002)}, {6, Piece(10002)}},
         {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoard();
        for (const auto& [index, piece] : c.board) {
            manager->SetBuilding(index, piece);
        }
        EXPECT_EQ(manager->FindSameTwoBuildingIndex(), c.expected);
    }
}

TEST_F(CityManagerTest, PuzzleAndMysteryLevels) {
    ClearBoard();
    // One puzzle box on the board is enough to block another, even while it is still packed.
    EXPECT_TRUE(manager->CanSpwanPuzzle());
    manager->SetBuilding(4, Piece(10002, false, ChestType::puzzle));
    EXPECT_FALSE(manager->CanSpwanPuzzle());

    struct Case {
        std::int32_t discoverRebuild, strategy, spawn, mystery;
    };
    // In these rows the spawn level is the discovery less 3, but at least 3: 6 gives 3, 7 gives 4
    // and 20 gives 17. With strategy 1 the mystery level is the discovery itself. With strategy 0
    // that holds at 11, but from 12 on it equals the spawn level, so 12 gives 9.
    const Case cases[] = {{1, 1, 3, 1},   {6, 1, 3, 6},  {7, 1, 4, 7},   {20, 1, 17, 20},
                          {11, 0, 8, 11}, {12, 0, 9, 9}, {20, 0, 17, 17}};
    for (const Case& c : cases) {
        city().discoverRebuild = c.discoverRebuild;
        CityExperiments experiments;
        experiments.strategy = c.strategy;
        // Declared after the double, so it is destroyed first at the end of each pass and the
        // installation does not outlive the object it points to.
        const auto installed = Install<Experiments>(experiments);
        EXPECT_EQ(manager->GetMaxMysterySpawnLevel(), c.spawn) << c.discoverRebuild;
        EXPECT_EQ(manager->GetMaxMysteryLevel(), c.mystery)
            << c.discoverRebuild << " strategy " << c.strategy;
    }
}

// The test never calls the manager to count: the manager listens for the event itself. The first
// video creates video_level at 1 and the second raises it to 2, so here it moves in step with
// watchVideoCount.
TEST_F(CityManagerTest, ACompletedVideoIsCounted) {
    EventManager::Instance().DispatchEvent(EventDefine::ADVideoComplete);
    EXPECT_EQ(city().watchVideoCount, 1);
    EXPECT_EQ(store().GetInt("video_level", 0), 1) << "created at 1";
    EXPECT_TRUE(manager->shouldSave());
    EventManager::Instance().DispatchEvent(EventDefine::ADVideoComplete);
    EXPECT_EQ(city().watchVideoCount, 2);
    EXPECT_EQ(store().GetInt("video_level", 0), 2);
}

// Pins the order inside Rebuild, since the steps depend on each other. Coins are reset while
// nothing is stored yet, then the reset city is saved, then the shop and the boosts reset, and the
// level progress is back at 0 before the tasks. The doubles write to one shared list, so the order
// across services is checked as well as the calls themselves.
TEST_F(CityManagerTest, RebuildRestartsTheCitySavesAndResetsTheOtherFeatures) {
    std::vector<std::string> calls;
    // The level progress of a board on this city, with one extra slot bought by video.
    UseBoardCity(manager.get());
    engine::Scene scene;
    LevelProgress& progress = scene.CreateObject("LevelProgress").AddComponent<LevelProgress>();
    progress.ADLevel(2);
    // The local structs below cannot use the fixture's members directly, so they get this function
    // by reference. It reads the store when called and so shows the state at that moment of the
    // rebuild.
    const std::function<std::string()> stored = [this] { return StoredCity(); };
    struct Ledger final : CoinLedger::Null {
        const std::function<std::string()>& stored;
        std::vector<std::string>& calls;
        Ledger(const std::function<std::string()>& s, std::vector<std::string>& c)
            : stored(s), calls(c) {}
        void ResetCoins() override {
            calls.push_back("ResetCoins");
            EXPECT_EQ(stored(), "") << "coins are reset before the city is saved";
        }
    } ledger(stored, calls);
    struct ShopDouble final : Shop::Null {
        const std::function<std::string()>& stored;
        std::vector<std::string>& calls;
        ShopDouble(const std::function<std::string()>& s, std::vector<std::string>& c)
            : stored(s), calls(c) {}
        void Rebuild() override {
            calls.push_back("ShopManager.Rebuild");
            EXPECT_NE(stored().find(R"("rebuildCount":1)"), std::string::npos)
                << "the reset city is stored before the other features reset";
        }
    } shop(stored, calls);
    struct BoostsDouble final : Boosts::Null {
        std::vector<std::string>& calls;
        explicit BoostsDouble(std::vector<std::string>& c) : calls(c) {}
        void ResetBuffWhenRebuild() override { calls.push_back("ResetBuffWhenRebuild"); }
    } boosts(calls);
    struct TasksDouble final : Tasks::Null {
        std::vector<std::string>& calls;
        LevelProgress& progress;
        TasksDouble(std::vector<std::string>& c, LevelProgress& p) : calls(c), progress(p) {}
        void ResetAchi() override {
            EXPECT_EQ(progress.ADLevel(), 0) << "the level progress resets before the tasks";
            calls.push_back("ResetAchi");
        }
        void ResetQuest() override { calls.push_back("ResetQuest"); }
        void ResetTaskWhenRebuild() override { calls.push_back("ResetTaskWhenRebuild"); }
    } tasks(calls, progress);
    const auto ledgerInstalled = Install<CoinLedger>(ledger);
    const auto shopInstalled = Install<Shop>(shop);
    const auto boostsInstalled = Install<Boosts>(boosts);
    const auto tasksInstalled = Install<Tasks>(tasks);

    // This reference is used again after Rebuild, so the checks below rely on the city being reset
    // in place and not replaced by a new object.
    City& c = city();
    c.exp = 900;
    c.discover = 14;
    c.discoverRebuild = 14;
    c.level = c.maxLevel = 9;
    c.spawnLevel = c.tapTap = c.openNormal = c.openMystery = c.watchVideoCount = 4;
    c.buyCount = c.mergeCount = 7;
    c.BuildingGot[5] = 3;
    manager->SetBuilding(3, Piece(10014));
    // Reading the record here also proves that the manager holds 10004 before the rebuild; a stale
    // record would then show up in the check for 10001 at the end.
    ASSERT_EQ(manager->GetDefaultSpawnStaticData()->id, 10004);
    manager->Save(true);
    // Removes the saved text, so whatever the doubles find in the store can only have been written
    // by Rebuild. The coin double depends on finding it empty.
    store().DeleteKey("ShanghaiCURRENT_CITY_DATA");

    EventLog log;
    manager->Rebuild();

    EXPECT_THAT(calls, ElementsAre("ResetCoins", "ShopManager.Rebuild", "ResetBuffWhenRebuild",
                                   "ResetAchi", "ResetQuest", "ResetTaskWhenRebuild"));
    EXPECT_EQ(progress.ADLevel(), 0);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].name, EventDefine::CityChange);
    EXPECT_EQ(log.entries[0].seconds, 20);

    EXPECT_EQ(c.discover, 14) << "the highest discovery stays";
    EXPECT_EQ(c.discoverRebuild, 1);
    EXPECT_EQ(c.exp, 0);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.maxLevel, 1);
    EXPECT_EQ(c.spawnLevel, 1);
    for (std::int32_t counter :
         {c.tapTap, c.openNormal, c.openMystery, c.watchVideoCount, c.buyCount, c.mergeCount}) {
        EXPECT_EQ(counter, 0);
    }
    EXPECT_EQ(c.rebuildCount, 1);
    for (const auto& slot : c.buildings) {
        EXPECT_TRUE(slot->IsEmpty());
    }
    EXPECT_EQ(std::accumulate(c.BuildingGot.begin(), c.BuildingGot.end(), 0), 0);
    // The counts are set to zero but the array keeps its 50 entries, because merges index it by
    // level.
    EXPECT_EQ(c.BuildingGot.size(), 50u);
    EXPECT_EQ(manager->GetDefaultSpawnStaticData()->id, 10001) << "the spawn record follows";
    EXPECT_FALSE(manager->shouldSave());
}

TEST_F(CityManagerTest, SwitchingTheCitySavesTheOldOneAndRaisesTheTimeAway) {
    // A board on this city with six free open slots (10 to 15).
    UseBoardCity(manager.get());
    engine::Scene scene;
    MergeManager& board = scene.CreateObject("MergeManager").AddComponent<MergeManager>();
    for (std::int32_t i = 10; i < 16; ++i) {
        ItemSlot& slot =
            scene.CreateObject("ItemSlot" + std::to_string(i)).AddComponent<ItemSlot>();
        slot.index = i;
        board.itemSlots.push_back(&slot);
    }
    manager->SetLevel(5);
    // Kept to show later that returning to this city finds the same object and does not load a new
    // one.
    const City* shanghai = &city();
    // Guangzhou was left 95 seconds ago.
    store().SetString("LAST_STOP_TIMEGuangzhou",
                      engine::Clock::Instance().FormatLocal(kStartMs - 95'000));

    EventLog log;
    // Assigning the name performs the whole switch. The old city's data, stop time and free slot
    // count go into the store under its own name, and the new city's stop time gives the seconds
    // in the event.
    manager->currentCityName("Guangzhou");

    EXPECT_NE(StoredCity("Shanghai").find(R"("level":5)"), std::string::npos);
    EXPECT_EQ(store().GetString("LAST_STOP_TIMEShanghai"), "2026-03-01 10:00:00");
    // The default of -9 tells a missing key apart from a stored count.
    EXPECT_EQ(store().GetInt("FREE_ITEM_SLOT_BEFORE_CITY_CHANGEShanghai", -9), 6);
    EXPECT_EQ(store().GetString("CURRENT_CITY"), "Guangzhou");
    EXPECT_EQ(manager->currentCityName(), "Guangzhou");
    EXPECT_EQ(city().buildings[1]->id, 20001);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].name, EventDefine::CityChange);
    EXPECT_EQ(log.entries[0].seconds, 95);
    EXPECT_EQ(manager->GetDefaultSpawnStaticData()->id, 20001);

    // Shanghai's stop time was stored at the switch above, so 30,000 ms later its time away is 30
    // seconds. This also shows that ChangeCity and the name setter lead to the same switch.
    clock().Advance(30'000);
    manager->ChangeCity("Shanghai");
    EXPECT_EQ(&city(), shanghai) << "a loaded city is reused";
    EXPECT_EQ(log.entries.back().seconds, 30);
    EXPECT_EQ(manager->GetDefaultSpawnStaticData()->id, 10001);

    log.entries.clear();
    manager->ChangeCity("Shanghai");
    manager->ChangeCity("");
    EXPECT_THAT(log.entries, IsEmpty()) << "the current or an empty name is ignored";
}

// A stop time one hour ahead, as after the device clock was set back, would give -3600 seconds.
// Listeners must receive 0 instead.
TEST_F(CityManagerTest, TheTimeAwayIsNeverNegative) {
    store().SetString("LAST_STOP_TIMEGuangzhou",
                      engine::Clock::Instance().FormatLocal(kStartMs + 3'600'000));
    EventLog log;
    manager->ChangeCity("Guangzhou");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].seconds, 0);
}

// The dot appears when the time away divided by the interval covers the free slots: 40 / 10 = 4
// boxes fill 4 slots, while 39 seconds fall short. Zero free slots need no stop time, but a
// missing count gives no dot. An interval of 0 or less gives none either, even with zero free
// slots. The last row means 4,000,000,000 / 0.001, about 4 trillion boxes, which would overflow a
// 32-bit count.
TEST_F(CityManagerTest, TheRedDotOfACityCountsTheBoxesThatWouldHaveArrived) {
    struct Case {
        const char* name;
        const char* city;
        std::int64_t awaySeconds;  // -1: no stop time stored
        std::int32_t freeSlots;    // -2: nothing stored
        float interval;
        bool experimentOn;
        bool canSwitch;
        bool expected;
    };
    const Case cases[] = {
        {"enough time for every free slot", "Guangzhou", 40, 4, 10.0f, false, false, true},
        {"one box short", "Guangzhou", 39, 4, 10.0f, false, false, false},
        {"no free slot needs no time", "Guangzhou", -1, 0, 10.0f, false, false, true},
        {"no slot count stored", "Guangzhou", 1000, -2, 10.0f, false, false, false},
        {"stop time in the future", "Guangzhou", -3600, 1, 10.0f, false, false, false},
        {"no spawn interval", "Guangzhou", 1000, 1, 0.0f, false, false, false},
        {"a negative spawn interval", "Guangzhou", 1000, 0, -5.0f, false, false, false},
        {"the current city", "Shanghai", 1000, 0, 10.0f, false, false, false},
        {"the switch experiment forbids it", "Guangzhou", 1000, 0, 10.0f, true, false, false},
        {"the switch experiment allows it", "Guangzhou", 1000, 0, 10.0f, true, true, true},
        {"a very long absence", "Guangzhou", 4'000'000'000, 25, 0.001f, false, false, true},
    };
    // The spawner of a board on this city: its interval is the one the boxes arrive at.
    UseBoardCity(manager.get());
    engine::Scene scene;
    HouseSpawner& spawner = scene.CreateObject("HouseSpawner").AddComponent<HouseSpawner>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are removed first because the rows marked as not stored need them to be
        // absent, not left over from the row before.
        store().DeleteKey(std::string("LAST_STOP_TIME") + c.city);
        store().DeleteKey(std::string("FREE_ITEM_SLOT_BEFORE_CITY_CHANGE") + c.city);
        if (c.awaySeconds != -1) {
            store().SetString(
                std::string("LAST_STOP_TIME") + c.city,
                engine::Clock::Instance().FormatLocal(kStartMs - c.awaySeconds * 1000));
        }
        if (c.freeSlots != -2) {
            store().SetInt(std::string("FREE_ITEM_SLOT_BEFORE_CITY_CHANGE") + c.city, c.freeSlots);
        }
        // The spawner is shared by the cases, so its interval is set anew for each one before the
        // manager reads it.
        spawner.timeToSpawnNewChest = c.interval;
        CityExperiments experiments;
        experiments.citySwitch = c.experimentOn;
        Switcher switcher;
        switcher.can = c.canSwitch;
        const auto experimentsInstalled = Install<Experiments>(experiments);
        const auto switcherInstalled = Install<CitySwitch>(switcher);
        EXPECT_EQ(manager->shouldShowRedDot(c.city), c.expected);
    }
}

TEST_F(CityManagerTest, PurchasedCitiesAndFreeSlotsBeforeAChange) {
    EXPECT_TRUE(manager->isCityPurchased("Shanghai"));
    EXPECT_FALSE(manager->isCityPurchased("Guangzhou"));
    // -1 stands for nothing stored and must stay distinct from 0, which means a full board and
    // lets the red dot appear without any time away.
    EXPECT_EQ(manager->getFreeSlotCountBeforeCityChange("Guangzhou"), -1);
    store().SetInt("FREE_ITEM_SLOT_BEFORE_CITY_CHANGEGuangzhou", 3);
    EXPECT_EQ(manager->getFreeSlotCountBeforeCityChange("Guangzhou"), 3);
    store().SetInt("IS_CITY_PURCHASEDGuangzhou", 2);
    EXPECT_FALSE(manager->isCityPurchased("Guangzhou")) << "only 1 means owned";
}

}  // namespace
}  // namespace wumble::testing
