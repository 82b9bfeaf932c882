/*
 * Checks the scene console against the running board: its JSON state must agree with the stored
 * city, and its drag and tap commands must refuse slots that cannot take part. Further tests use
 * the pointer and the runtime directly, for a resume during a drag and for the city kept in the
 * preferences. Pieces are placed before Build.
 */
#include "game/scene/scene_console.hpp"
#include "game/board/city.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace wumble::testing {
namespace {

using nlohmann::ordered_json;

TEST_F(BoardScene, StateShowsWhatTheBoardShowsAndWhatTheCityStores) {
    Place({{0, 10003}, {3, 10003}, {6, 10002, false, ChestType::mystery}});
    Build();
    // Merges the two equal pieces in slots 0 and 3, so that the state below is read from a changed
    // board and not from the one placed.
    ASSERT_TRUE(scene::DragCommand(runtime(), "0", "3").ok);
    ordered_json state = ordered_json::object();
    scene::AddBoardState(state);
    EXPECT_EQ(state["cityName"], "Shanghai");
    EXPECT_EQ(state["level"], 1);
    EXPECT_EQ(state["xp"], 3);
    EXPECT_EQ(state["allXP"], 14);
    EXPECT_EQ(state["gridLevel"], 1);
    EXPECT_EQ(state["income"], city().GetIncrease());
    ASSERT_EQ(state["slots"].size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) {
        const ordered_json& slot = state["slots"][i];
        const ordered_json& stored = state["city"]["buildings"][i];
        EXPECT_EQ(slot["index"], static_cast<int>(i));
        // An empty slot has a null piece on the board side and id 0 on the stored side.
        if (slot["piece"].is_null()) {
            EXPECT_EQ(stored["id"], 0) << i;
        } else {
            EXPECT_EQ(slot["piece"]["id"], stored["id"]) << i;
            EXPECT_EQ(slot["piece"]["unpacked"], stored["isUnpacked"]) << i;
            EXPECT_EQ(slot["piece"]["type"], stored["type"]) << i;
        }
    }
    EXPECT_EQ(state["slots"][3]["piece"]["level"], 4);
    EXPECT_EQ(state["slots"][6]["piece"]["unpacked"], false);
    EXPECT_EQ(state["slots"][10]["adSlot"], true);
    EXPECT_EQ(state["slots"][10]["enabled"], false);
    EXPECT_EQ(state["labels"]["level"], "Lv.1");
    EXPECT_EQ(state["labels"]["timer"],
              std::to_string(static_cast<int>(std::lround(HouseSpawner::instance->timer))));
    EXPECT_FALSE(state["spawner"]["full"]);
    EXPECT_TRUE(state["dialog"].is_null());
}

TEST_F(BoardScene, ConsoleDragAndTapAnswerErrorsForSlotsThatCannotTakePart) {
    Place({{0, 10001}, {1, 10002, false, ChestType::mystery}});
    Build();
    struct Case {
        const char* from;
        const char* to;
        bool ok;
    };
    // The cases share one board and run in order: the refused drags must leave the piece in slot
    // 0, as the sale at the end still needs it and empties the slot. Valid indices run from 0 to
    // 24.
    const std::vector<Case> drags = {
        {"5", "1", false},     // no piece
        {"0", "24", false},    // hidden slot
        {"x", "1", false},     // not a number
        {"0", "25", false},    // beyond the board
        {"-1", "2", false},    // negative
        {"0", "trash", true},  // sold
    };
    for (const Case& c : drags) {
        const scene::ConsoleAnswer answer = scene::DragCommand(runtime(), c.from, c.to);
        EXPECT_EQ(answer.ok, c.ok) << c.from << " → " << c.to << ": " << answer.error;
    }
    EXPECT_EQ(StoredId(0), 0);
    EXPECT_FALSE(scene::TapSlotCommand(runtime(), "24").ok);
    EXPECT_TRUE(scene::TapSlotCommand(runtime(), "1").ok);
    EXPECT_TRUE(PieceIn(1)->isUnpacked);
}

TEST_F(BoardScene, AResumeWhileAPieceIsLiftedPutsItBack) {
    Place({{0, 10002}});
    Build();
    runtime().ScriptPointerDown(SlotCentre(0));
    Frames(1);
    runtime().ScriptPointerMove({SlotCentre(0).x + 60, SlotCentre(0).y + 60});
    Frames(2);
    // The piece hangs under dragParent while lifted; without this check the test could pass with
    // no drag begun.
    ASSERT_EQ(MergeManager::instance->dragParent->childCount(), 1u);
    runtime().Pause();
    runtime().Resume();
    Frames(20);
    EXPECT_NE(PieceIn(0), nullptr);
    EXPECT_EQ(MergeManager::instance->dragParent->childCount(), 0u);
    EXPECT_FALSE(MergeManager::instance->IsHouseSwapingOrMoving());
    // The release comes after the piece went back, so it must neither move nor sell it.
    runtime().ScriptPointerUp({SlotCentre(0).x + 60, SlotCentre(0).y + 60});
    Frames(20);
    EXPECT_EQ(StoredId(0), 10002);
    EXPECT_NE(PieceIn(0), nullptr);
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

TEST_F(BoardScene, TheLifeCycleHookSavesTheBoardsCityAndTheScreenDoesNotOutliveTheScene) {
    Place({{0, 10003}, {3, 10003}});
    Build();
    DragBetween(SlotCentre(0), SlotCentre(3));
    // The test asks for no save itself, so the city read below must have been stored by the
    // running game.
    Advance(6.0f);
    const std::optional<City> saved =
        CityFromJson(engine::Prefs().GetString("ShanghaiCURRENT_CITY_DATA"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->buildings[3]->id, 10004);
    EXPECT_EQ(saved->mergeCount, 1);
    // The scene's root must go with its scene, while the hook that has to outlast it is marked
    // persistent.
    EXPECT_FALSE(root().persistent());
    engine::GameObject* hook = runtime().scene().Find("GameLifeCycle");
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(hook->persistent());
}

}  // namespace
}  // namespace wumble::testing
