/*
 * Plays pointer drags and taps on a built board and checks that the shown pieces, the city record,
 * the raised events and the coins all agree on the outcome. Each test fills the slots with Place,
 * calls Build, and only then moves the pointer, while the fixture gathers the events and payments.
 * A table of drops covers moving, swapping, merging, selling and going back. Separate tests cover
 * the stored sale, the drawing order, presses during an animation, the ad slot, the top of the
 * ladder and a full board.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/resources/resources.hpp"
#include "engine/ui/ui_renderer.hpp"
#include "game/art/art.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/board/city.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/services/ads.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/notices.hpp"
#include "tests/game/board/board_fixture.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

// Targets that are not usable slots get negative numbers, which cannot clash with the slot indexes
// 0 to 24.
constexpr std::int32_t kTrash = -1;
constexpr std::int32_t kHiddenSlot = -2;
// The slots before it, 0 to 9, are the ones a new player can use, which is why ten pieces fill the
// board in the first case of ShopWithoutSlot.
constexpr std::int32_t kAdSlot = 10;  // levelToUnlock 2: the ad slot of a new player

struct DropCase {
    const char* name;
    std::vector<Placed> board;
    std::int32_t from;
    std::int32_t to;
    // Stored ids afterwards of the slots that matter (others must be empty).
    std::map<std::int32_t, std::int32_t> after;
    int merges;
    int sells;
    std::int64_t experience;  // added to the city's exp
    // The amounts are compared as a list with what the fixture saw, so a second payment or a split
    // one fails even when the sum is right.
    std::vector<std::int64_t> coins;
};

class DropCases : public BoardScene, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropCases, BoardAndCityAgreeAfterTheDrop) {
    const DropCase& c = GetParam();
    Place(c.board);
    Build();
    // Both counters are read after Build and compared as differences, so whatever the record held
    // before the drag does not matter to a case.
    const std::int64_t expBefore = record().exp;
    const std::int32_t mergesBefore = record().mergeCount;
    engine::Vec2 target{};
    if (c.to == kTrash) {
        target = TrashCentre();
    } else if (c.to == kHiddenSlot) {
        // Where slot 24 would be: below the visible rows, over the background.
        target = {SlotCentre(4).x, SlotCentre(kAdSlot).y + 250.0f};
    } else {
        target = SlotCentre(c.to);
    }
    // No wait is given here, so the default one has to be long enough for the piece to arrive. The
    // checks at the end that nothing moves any more depend on it.
    DragBetween(SlotCentre(c.from), target);

    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCitySlotCount); ++i) {
        const auto it = c.after.find(i);
        // A slot that the case does not name must be empty. This catches a piece that was copied
        // instead of moved, wherever the second one ended up.
        const std::int32_t want = it == c.after.end() ? 0 : it->second;
        EXPECT_EQ(StoredId(i), want) << "stored slot " << i;
        MergeHouse* piece = PieceIn(i);
        // A missing piece counts as id 0, the id of an empty slot in the record, so one comparison
        // covers both filled and empty slots.
        EXPECT_EQ(piece != nullptr ? piece->id() : 0, want) << "shown slot " << i;
        if (piece != nullptr) {
            // The shown piece is the city's own entry, so later changes reach the save.
            EXPECT_EQ(piece->building.get(), record().buildings[static_cast<std::size_t>(i)].get());
            // A piece that no longer took hits after its drop would look right but could not be
            // picked up again.
            EXPECT_TRUE(ReceivesHits(piece->gameObject())) << "slot " << i;
        }
        EXPECT_EQ(SlotObject(i).tag(), "Untagged") << "slot " << i;
    }
    // The event and the counter in the record are checked separately, since listeners follow the
    // one and the save keeps the other.
    EXPECT_EQ(Count(EventDefine::MergeHouse), c.merges);
    EXPECT_EQ(record().mergeCount - mergesBefore, c.merges);
    EXPECT_EQ(Count(EventDefine::SellBuilding), c.sells);
    EXPECT_EQ(record().exp - expBefore, c.experience);
    EXPECT_EQ(coinsAdded, c.coins);
    // While this is true a press starts no drag, so a drop that left it set would freeze the
    // board.
    EXPECT_FALSE(MergeManager::instance->IsHouseSwapingOrMoving());
    // Nothing may stay under the drag parent, or a piece would hang outside its slot although the
    // record looks right.
    EXPECT_EQ(MergeManager::instance->dragParent->childCount(), 0u);
}

// The values after the name are the board, from, to, the ids afterwards, merges, sells, experience
// and coins. Merging two pieces of id 10003 leaves one 10004 and adds 3 experience, the level of
// the merged pieces. Two pieces of id 10050 have no next level and go back. A closed box never
// merges, even with an equal piece, so that case expects no merge and no experience.
const std::vector<DropCase> kDropCases = {
    {"MoveToEmptySlot", {{0, 10002}}, 0, 6, {{6, 10002}}, 0, 0, 0, {}},
    {"SwapDifferentPieces", {{0, 10001}, {4, 10002}}, 0, 4, {{0, 10002}, {4, 10001}}, 0, 0, 0, {}},
    {"SwapWithEqualClosedBox",
     {{0, 10003}, {4, 10003, false, ChestType::mystery}},
     0,
     4,
     {{0, 10003}, {4, 10003}},
     0,
     0,
     0,
     {}},
    {"MergeTwoLevelThree", {{0, 10003}, {3, 10003}}, 0, 3, {{3, 10004}}, 1, 0, 3, {}},
    {"TopOfTheLadderGoesBack",
     {{0, 10050}, {1, 10050}},
     0,
     1,
     {{0, 10050}, {1, 10050}},
     0,
     0,
     0,
     {}},
    {"OntoTheAdSlotGoesBack", {{0, 10002}}, 0, kAdSlot, {{0, 10002}}, 0, 0, 0, {}},
    {"OntoAHiddenSlotGoesBack", {{0, 10002}}, 0, kHiddenSlot, {{0, 10002}}, 0, 0, 0, {}},
    {"OntoItsOwnSlotGoesBack", {{0, 10002}}, 0, 0, {{0, 10002}}, 0, 0, 0, {}},
    {"SellLevelOne", {{0, 10001}}, 0, kTrash, {}, 0, 1, 0, {600}},
    // Dragging a closed box opens it instead (its level 2 is added as experience).
    {"ClosedBoxOpensInsteadOfMoving",
     {{0, 10002, false, ChestType::mystery}},
     0,
     6,
     {{0, 10002}},
     0,
     0,
     2,
     {}},
};

// The case names become part of the test names, and GoogleTest accepts only letters, digits and
// underscores there, so a new case needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(Board, DropCases, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(BoardScene, MergeCountsTheNewLevelAndRaisesOneMergeWithTheTargetPiece) {
    Place({{0, 10003}, {3, 10003}});
    Build();
    // Index 3 counts level 4, since the list starts with level 1. Two pieces of level 3 therefore
    // raise this entry and not the one of their own level.
    const std::int32_t gotBefore = record().BuildingGot[3];
    // The pointer is taken before the drag because the merge keeps the piece that was dropped on
    // and removes the dragged one. The event must carry this same object.
    MergeHouse* target = PieceIn(3);
    DragBetween(SlotCentre(0), SlotCentre(3));
    // Exactly one merge must be recorded before its entry is read, as indexing an empty vector is
    // undefined.
    ASSERT_EQ(mergedHouses.size(), 1u);
    EXPECT_EQ(mergedHouses[0], target);
    EXPECT_EQ(record().BuildingGot[3], gotBefore + 1);
    EXPECT_EQ(CountAnalytics("Homepage_Merge_Click"), 1);
    EXPECT_EQ(PieceCount(), 1);
}

TEST_F(BoardScene, SellingShowsTheAmountOnTheTrashAndHidesItAfterAMoment) {
    Place({{0, 10003}});
    Build();
    const std::int64_t price = GetBasePriceOfLevel(3);
    // With no frames after the drop the amount is still on show. A longer wait could pass the
    // moment at which it is hidden again.
    DragBetween(SlotCentre(0), TrashCentre(), 0);
    engine::GameObject* earnings = root().Find("TrashMove/Trash/Earnings");
    ASSERT_NE(earnings, nullptr);
    EXPECT_TRUE(earnings->activeSelf());
    EXPECT_EQ(earnings->GetComponent<engine::Text>()->text(),
              "+" + Service<CoinLedger>::Get().GetSuffix(price));
    EXPECT_EQ(coinsAdded, std::vector<std::int64_t>{price});
    // Time moves on by 0.7 seconds, which must be enough for the amount to disappear by itself.
    Advance(0.7f);
    EXPECT_FALSE(earnings->activeSelf());
    EXPECT_EQ(CountAnalytics("Velmora_Homepage_BuildingSell"), 1);
}

// A store that notes the keys written and the transactions around them.
class JournalStore final : public engine::PrefStore {
  public:
    // The test clears and searches this list directly. Reads are not noted, so a read between two
    // writes does not break up the sequence it looks for.
    std::vector<std::string> journal;

    std::optional<engine::PrefValue> Get(std::string_view key) const override {
        return inner_.Get(key);
    }
    // The key is noted before the value is handed on, so the journal shows the order of the
    // attempts, whatever the inner store answers.
    bool Set(std::string_view key, engine::PrefValue value) override {
        journal.push_back("set " + std::string(key));
        return inner_.Set(key, std::move(value));
    }
    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    bool DeleteKey(std::string_view key) override {
        journal.push_back("delete " + std::string(key));
        return inner_.DeleteKey(key);
    }
    bool DeleteAll() override { return inner_.DeleteAll(); }
    std::vector<std::string> Keys() const override { return inner_.Keys(); }
    // The marks go into the journal only and are not passed to the inner store. Each write reaches
    // that store at once, so this class shows where a transaction lies but does not hold anything
    // back.
    void BeginTransaction() override { journal.emplace_back("begin"); }
    bool EndTransaction() override {
        journal.emplace_back("end");
        return true;
    }

  private:
    engine::MemoryPrefStore inner_;
};

// Price and city have to be stored together: with only one of them saved, a restart would give
// coins for a piece still on the board, or take the piece without paying.
TEST_F(BoardScene, ASaleStoresThePriceAndTheCityWithoutThePieceInOneTransaction) {
    auto owned = std::make_unique<JournalStore>();
    // The reference is taken before ownership moves into the global store. It stays valid for as
    // long as the journal store is installed.
    JournalStore& store = *owned;
    std::unique_ptr<engine::PrefStore> fixtureStore = engine::SetPrefStore(std::move(owned));
    Place({{0, 10003}, {1, 10002}});
    Build();
    // Entries from setting up the board are dropped, so the sequence found below can only come
    // from the drag.
    store.journal.clear();
    // Released over the trash, with no frame after the drop.
    DragBetween(SlotCentre(0), TrashCentre(), 0);

    // The search wants these four entries side by side and in this order. Any other write inside
    // the transaction, or the city stored before the coins, makes it fail.
    const std::vector<std::string> sale = {"begin", "set ShanghaiCOINS",
                                           "set ShanghaiCURRENT_CITY_DATA", "end"};
    EXPECT_NE(std::search(store.journal.begin(), store.journal.end(), sale.begin(), sale.end()),
              store.journal.end())
        << ::testing::PrintToString(store.journal);
    // The city is read back from the stored text and not from the live record, so this shows what
    // a restart straight after the sale would load.
    const auto saved = CityFromJson(store.GetString("ShanghaiCURRENT_CITY_DATA"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->buildings[0]->id, 0);
    EXPECT_EQ(saved->buildings[1]->id, 10002);
    ASSERT_NE(CurrencyManager::instance, nullptr);
    EXPECT_EQ(store.GetString("ShanghaiCOINS"), std::to_string(CurrencyManager::instance->coins));
    // The fixture gets its own store back. The journal store is given up in exchange, so `store`
    // must not be used after this line.
    engine::SetPrefStore(std::move(fixtureStore));
}

// Where each of `paths` is drawn last in the frame's draw list; absent when not drawn.
std::map<std::string, std::size_t> DrawOrder(const engine::Scene& scene,
                                             const std::vector<std::string>& paths) {
    // Pictures are recognised by the address of their bitmap, because a draw command carries a
    // sprite and not the path it was loaded from. Two paths sharing one bitmap would count as the
    // later path.
    std::map<const engine::Bitmap*, std::string> pictures;
    for (const std::string& path : paths) {
        if (const engine::Sprite* sprite = engine::Resources::Instance().LoadSprite(path)) {
            pictures[sprite->bitmap.get()] = path;
        }
    }
    engine::DrawList list;
    engine::BuildDrawList(scene, list);
    std::map<std::string, std::size_t> order;
    const auto commands = list.commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Commands of other kinds, which give a null pointer here, are passed over but still use
        // up an index, so the positions stay those of the whole list.
        const auto* image = std::get_if<engine::DrawImage>(&commands[i]);
        if (image != nullptr && image->sprite) {
            if (const auto it = pictures.find(image->sprite->bitmap.get()); it != pictures.end()) {
                // A later command overwrites an earlier one, so the index of the last drawing
                // remains. Commands are drawn in list order, and the higher index therefore lies
                // on top.
                order[it->second] = i;
            }
        }
    }
    return order;
}

TEST_F(BoardScene, APieceDraggedOverTheTrashOrTheBoxButtonIsDrawnAboveThem) {
    // The pictures must be registered before the scene is built and before DrawOrder looks them
    // up, as a path without a sprite is left out of its result.
    RegisterAllSprites(1.0f);
    Place({{0, 10005}});
    Build();
    const std::string creature = sprites::CreaturePath(5);
    for (const engine::Vec2 target :
         {TrashCentre(), root().Find("BoxButton")->transform().WorldCenter()}) {
        SCOPED_TRACE(::testing::Message() << "held at " << target.x << ", " << target.y);
        const engine::Vec2 from = SlotCentre(0);
        runtime().ScriptPointerDown(from);
        Frames(1);
        // The pointer travels in six steps with a frame after each, t going from 1/6 to 1, so the
        // board sees a real drag and not one jump.
        for (int k = 1; k <= 6; ++k) {
            const float t = static_cast<float>(k) / 6.0f;
            runtime().ScriptPointerMove(
                {from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t});
            Frames(1);
        }
        // The piece is still held during these frames. The draw list has to be taken before the
        // release, since the order matters while dragging.
        Frames(10);
        const std::vector<std::string> below = {std::string(sprites::kTrashClosed),
                                                std::string(sprites::kTrashOpen),
                                                std::string(sprites::kBoxButton)};
        std::vector<std::string> paths = below;
        paths.push_back(creature);
        const auto order = DrawOrder(runtime().scene(), paths);
        // The loop below skips pictures that are not drawn, so without these checks it could pass
        // with nothing compared. For the trash one picture is enough, because it shows either its
        // closed or its open form.
        ASSERT_TRUE(order.contains(creature));
        ASSERT_TRUE(order.contains(std::string(sprites::kBoxButton)));
        ASSERT_TRUE(order.contains(below[0]) || order.contains(below[1]));
        for (const std::string& path : below) {
            if (const auto it = order.find(path); it != order.end()) {
                EXPECT_GT(order.at(creature), it->second) << path;
            }
        }
        // Back to its slot: released away from the trash.
        runtime().ScriptPointerMove(from);
        // A frame runs between the move and the release so that the board has left the trash
        // behind before it handles the drop.
        Frames(1);
        runtime().ScriptPointerUp(from);
        Frames(30);
        // The second target starts from slot 0 again, so the round must stop here if the piece was
        // sold or has moved.
        ASSERT_EQ(StoredId(0), 10005);
    }
    // The sprites sit in a shared instance that outlives the test, so they are removed for the
    // tests that follow.
    engine::Resources::Instance().ClearSprites();
}

TEST_F(BoardScene, APressWhileASwapAnimatesStartsNoDrag) {
    Place({{0, 10001}, {4, 10002}, {2, 10005}});
    Build();
    // Zero frames after the release keep the two pieces in flight, which is the state this test
    // needs. The ASSERT below makes sure of it.
    DragBetween(SlotCentre(0), SlotCentre(4), 0);
    ASSERT_TRUE(MergeManager::instance->IsHouseSwapingOrMoving());
    // The first drag has raised this event too, so only an increase from here on counts.
    const int beginsBefore = Count(EventDefine::BeginDrag);
    // Press another piece and pull it towards an empty slot while the swap still flies.
    DragBetween(SlotCentre(2), SlotCentre(7), 30);
    EXPECT_EQ(Count(EventDefine::BeginDrag), beginsBefore);
    EXPECT_EQ(StoredId(2), 10005);
    EXPECT_EQ(StoredId(7), 0);
    EXPECT_NE(PieceIn(2), nullptr);
    // The swap itself completed.
    EXPECT_EQ(StoredId(0), 10002);
    EXPECT_EQ(StoredId(4), 10001);
}

TEST_F(BoardScene, DragHighlightsOnlyOpenEqualPiecesThatCanGrow) {
    // Each slot stands for one rule: 1 is an open equal piece, 2 an equal one still in its box, 3
    // another level, and 5 and 6 are equal but already at the top.
    Place({{0, 10003},
           {1, 10003},
           {2, 10003, false, ChestType::mystery},
           {3, 10004},
           {5, 10050},
           {6, 10050}});
    Build();
    // The pointer is pressed and not moved, so the highlight has to come from picking the piece up
    // and not from hovering over a match.
    runtime().ScriptPointerDown(SlotCentre(0));
    Frames(2);
    EXPECT_TRUE(PieceIn(1)->highlighted());
    EXPECT_FALSE(PieceIn(2)->highlighted());
    EXPECT_FALSE(PieceIn(3)->highlighted());
    runtime().ScriptPointerUp(SlotCentre(0));
    Frames(20);
    EXPECT_FALSE(PieceIn(1)->highlighted());
    // A top piece lights nothing up.
    runtime().ScriptPointerDown(SlotCentre(5));
    Frames(2);
    EXPECT_FALSE(PieceIn(6)->highlighted());
    runtime().ScriptPointerUp(SlotCentre(5));
    Frames(20);
}

TEST_F(BoardScene, TappingTheAdSlotOffersTheExtraSlotAndAVideoWithoutFillShowsTheNotice) {
    Place({});
    test::NoticesDouble noticesShown;
    // The returned object is declared after the double, so it is destroyed first and the service
    // is released while the double still exists. The order of the two lines matters for each
    // double here.
    const auto noticesInstalled = Install<Notices>(noticesShown);
    const std::vector<std::string>& notices = noticesShown.notices;
    test::AdsDouble ads;
    const auto adsInstalled = Install<Ads>(ads);
    Build();
    Tap(SlotCentre(kAdSlot));
    EXPECT_EQ(Count(EventDefine::GridUpgradeClick), 1);
    engine::GameObject* panel = root().Find("ADUpgradeSlotDialog/panel");
    ASSERT_TRUE(panel->activeSelf());
    Tap(root().Find("ADUpgradeSlotDialog/panel/Frame/VideoButton")->transform().WorldCenter());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Umm...|Sorry, the video is not ready, please try again later.");
    EXPECT_TRUE(panel->activeSelf());
    // A video that could not be shown must leave the panel open and the bought level at 0, so that
    // the player can try again.
    EXPECT_EQ(LevelProgress::instance->ADLevel(), 0);

    // A video that pays buys the slot: it becomes usable and the next one is the ad slot.
    ads.videoPays = true;
    Tap(root().Find("ADUpgradeSlotDialog/panel/Frame/VideoButton")->transform().WorldCenter());
    EXPECT_FALSE(panel->activeSelf());
    // The level goes from 0 straight to 2, the level this slot needs to unlock, and is not counted
    // up by one.
    EXPECT_EQ(LevelProgress::instance->ADLevel(), 2);
    EXPECT_TRUE(SlotObject(kAdSlot).GetComponent<ItemSlot>()->IsEnable());
    EXPECT_FALSE(SlotObject(kAdSlot).GetComponent<ItemSlot>()->isADGrid);
    EXPECT_TRUE(SlotObject(11).GetComponent<ItemSlot>()->isADGrid);
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

// This is the same drop as the case TopOfTheLadderGoesBack, where both pieces stay. With the
// creature active they both vanish, and the merge is reported by an event of its own in place of
// the usual one.
TEST_F(BoardScene, TwoTopPiecesWithTheFortuneCreatureActiveBothGo) {
    Place({{0, 10050}, {1, 10050}});
    test::FortuneCreatureDouble fortune;
    fortune.active = true;
    fortune.generated = 7;
    const auto fortuneInstalled = Install<FortuneCreature>(fortune);
    Build();
    const std::int64_t before = record().exp;
    DragBetween(SlotCentre(0), SlotCentre(1));
    EXPECT_EQ(StoredId(0), 0);
    EXPECT_EQ(StoredId(1), 0);
    EXPECT_EQ(PieceCount(), 0);
    EXPECT_EQ(Count(EventDefine::MergeFortune), 1);
    EXPECT_EQ(Count(EventDefine::MergeHouse), 0);
    // Two pieces of level 50 add 49 here, one less than their level, while an ordinary merge of
    // two level 3 pieces adds the full 3.
    EXPECT_EQ(record().exp - before, 49);
    EXPECT_FALSE(MergeManager::instance->IsHouseSwapingOrMoving());
}

// Each case expects exactly one of the two reactions, so offers and notices are 1 and 0 or the
// other way round.
struct NoSlotCase {
    const char* name;
    std::int32_t level;
    std::int32_t pieces;
    int offers;   // "Merge::GridUpgradeClick"
    int notices;  // the short notice
};

class ShopWithoutSlot : public BoardScene, public ::testing::WithParamInterface<NoSlotCase> {};

TEST_P(ShopWithoutSlot, OffersTheAdSlotOrSaysThereIsNoRoom) {
    const NoSlotCase& c = GetParam();
    std::vector<Placed> board;
    // The pieces fill the board from slot 0 upwards without gaps, so the number of pieces alone
    // decides whether a usable slot is left.
    for (std::int32_t i = 0; i < c.pieces; ++i) {
        board.push_back({i, 10001});
    }
    Place(board);
    record().level = c.level;
    // The experience is set to the total for this level so that the two fields agree when the
    // scene is built from the record.
    record().exp = LevelProgress::getTotalExpByLevel(c.level);
    test::NoticesDouble shown;
    const auto noticesInstalled = Install<Notices>(shown);
    Build();
    // The purchase must report failure as well as show a reaction, since the caller learns only
    // from this result that no building was placed.
    EXPECT_FALSE(HouseSpawner::instance->SpawnNewHouseDirect(
        0, ChestType::normal, StatisticSource::DEFAULT, SpawnSource::Shop));
    EXPECT_EQ(Count(EventDefine::GridUpgradeClick), c.offers);
    EXPECT_EQ(std::count(shown.shortNotices.begin(), shown.shortNotices.end(),
                         "I'm sorry, master.|There aren't enough kenny."),
              c.notices);
}

// Level 1 with 10 pieces still has an ad slot to offer. Level 20 with 25 pieces has the whole
// board in use, and level 6 with 15 pieces is full with no ad slot next, so both get the notice.
INSTANTIATE_TEST_SUITE_P(Board, ShopWithoutSlot,
                         ::testing::Values(NoSlotCase{"NewPlayerGetsTheOffer", 1, 10, 1, 0},
                                           NoSlotCase{"EveryPondOpenGetsTheNotice", 20, 25, 0, 1},
                                           // Grid level 7 opens no slot: no ad slot to offer.
                                           NoSlotCase{"NoAdSlotGetsTheNotice", 6, 15, 0, 1}),
                         [](const ::testing::TestParamInfo<NoSlotCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace
}  // namespace wumble::testing
