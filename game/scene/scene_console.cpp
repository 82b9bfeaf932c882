/*
 * Gives the console a view of the board and lets it play moves. The state half consists of small
 * writers that read the live managers and labels into JSON; one table lists them, and both the
 * full state and the separately registered providers go through it. The command half checks the
 * slots named, then scripts pointer events and steps virtual frames, so a move runs through the
 * same input handling as a player's. Both commands end by waiting for the board's animations.
 */
#include "game/scene/scene_console.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/command_line.hpp"
#include "engine/console/command_registry.hpp"
#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"
#include "game/board/auto_merge.hpp"
#include "game/board/city.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/count_down_timer.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/ui/gb_ui_manager.hpp"

namespace wumble::scene {

namespace {

using engine::console::FloatForDisplay;
using engine::console::PointForDisplay;
using nlohmann::ordered_json;

// Frames a dragged piece takes from the press to the release.
constexpr int kDragSteps = 8;
// Frames waited at most for the board's animations after a release.
constexpr int kSettleFrames = 120;

// Accepts a word only if all of it is a number in range. "7" gives 7; "7a" stops before the end,
// "-1" and kCitySlotCount are out of range, and an empty word or "+7" does not parse, so each of
// these gives no value.
std::optional<std::int32_t> ParseSlot(std::string_view word) {
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || ptr != word.data() + word.size() || value < 0 ||
        value >= static_cast<std::int32_t>(kCitySlotCount)) {
        return std::nullopt;
    }
    return value;
}

// Searches the children as well, so the path may name the object that holds the text. No scene, no
// object and no text all give an empty string, which cannot be told from an empty label.
std::string LabelText(std::string_view path) {
    engine::Scene* scene = engine::Scene::Current();
    if (scene == nullptr) {
        return {};
    }
    const engine::GameObject* object = scene->Find(path);
    const engine::Text* text =
        object != nullptr ? object->GetComponentInChildren<engine::Text>() : nullptr;
    return text != nullptr ? text->text() : std::string();
}

ConsoleAnswer Error(std::string message) {
    ConsoleAnswer answer;
    answer.ok = false;
    answer.error = std::move(message);
    return answer;
}

// Steps at least one frame, so the release of the pointer has taken effect before the first check.
// It stops when no piece moves or when there is no manager. After 120 frames it returns just the
// same and reports nothing, so returning is no proof that the board is at rest.
void Settle(engine::Runtime& runtime) {
    for (int i = 0; i < kSettleFrames; ++i) {
        runtime.StepVirtualFrame();
        if (MergeManager::instance == nullptr ||
            !MergeManager::instance->IsHouseSwapingOrMoving()) {
            return;
        }
    }
}

void AddCityState(ordered_json& state) {
    CityManager& cities = BoardCity();
    state["cityName"] = cities.currentCityName();
    // Parsed back from its text form, so the city appears as a nested object with the same members
    // as in CityToJson and not as a quoted string.
    state["city"] = ordered_json::parse(CityToJson(cities.currentCity()));
}

// Works without the managers too: coins and cash are then 0.
void AddProgressState(ordered_json& state) {
    CityManager& cities = BoardCity();
    state["coins"] = CurrencyManager::instance != nullptr ? CurrencyManager::instance->coins : 0;
    state["cash"] = CoinDataManager::Instance != nullptr
                        ? FloatForDisplay(CoinDataManager::Instance->currentCoinCount)
                        : 0.0;
    state["income"] = cities.GetIncrease();
    if (LevelProgress* progress = LevelProgress::instance) {
        state["level"] = progress->currentLevel;
        state["xp"] = progress->currentXP;
        state["allXP"] = progress->allXP;
        state["gridLevel"] = progress->GetGridLevel();
    } else {
        // Without a LevelProgress the level comes from the city's data, and the members xp, allXP
        // and gridLevel are left out.
        state["level"] = cities.currentCity().level;
    }
}

// Writes one entry for every index below kCitySlotCount, so an entry's position is its slot
// number. An index without a slot still gets an entry, with both flags false and no piece.
void AddSlotsState(ordered_json& state) {
    // The slots by index in one pass over the board's list; the bot reads them before every move.
    std::array<ItemSlot*, kCitySlotCount> byIndex{};
    if (MergeManager* manager = MergeManager::instance) {
        for (ItemSlot* slot : manager->itemSlots) {
            // The index is checked before it is used as an array position. If two slots claim one
            // index, the first in the list wins.
            if (slot != nullptr && slot->index >= 0 &&
                slot->index < static_cast<std::int32_t>(kCitySlotCount) &&
                byIndex[static_cast<std::size_t>(slot->index)] == nullptr) {
                byIndex[static_cast<std::size_t>(slot->index)] = slot;
            }
        }
    }
    // Each entry's members are reserved at once: the bot's reads of the board are mostly these
    // allocations.
    constexpr std::size_t kEntryMembers = 4;
    // Both counts only set the space reserved; with more members the result stays right but costs
    // another allocation.
    constexpr std::size_t kPieceMembers = 4;
    ordered_json slots = ordered_json::array();
    slots.get_ref<ordered_json::array_t&>().reserve(kCitySlotCount);
    for (std::size_t i = 0; i < kCitySlotCount; ++i) {
        ItemSlot* slot = byIndex[i];
        ordered_json& entry = slots.emplace_back(ordered_json::object());
        entry.get_ref<ordered_json::object_t&>().reserve(kEntryMembers);
        entry["index"] = static_cast<std::int32_t>(i);
        entry["enabled"] = slot != nullptr && slot->IsEnable();
        entry["adSlot"] = slot != nullptr && slot->isADGrid;
        const MergeHouse* piece = slot != nullptr ? slot->item() : nullptr;
        // Creates the member as null, which is what an empty slot shows. It is the last member of
        // the entry on purpose: ordered_json keeps members in a vector, so adding another after it
        // could move this one and leave the reference dangling.
        ordered_json& shown = entry["piece"];
        // A piece that has no building yet is reported like an empty slot.
        if (piece != nullptr && piece->building) {
            shown = ordered_json::object();
            shown.get_ref<ordered_json::object_t&>().reserve(kPieceMembers);
            shown["id"] = piece->id();
            shown["level"] = piece->buildingLevel();
            shown["unpacked"] = piece->isUnpacked;
            shown["type"] = static_cast<std::int32_t>(piece->chestType());
        }
    }
    state["slots"] = std::move(slots);
}

// Without a spawner the member is missing altogether, not null.
void AddSpawnerState(ordered_json& state) {
    if (HouseSpawner* spawner = HouseSpawner::instance) {
        state["spawner"] = {{"timer", FloatForDisplay(spawner->timer)},
                            {"full", spawner->GetGridFull()},
                            {"nextMystery", spawner->isNextMystery}};
    }
}

// Reads the texts as drawn on the screen, so they can be compared with the plain numbers that
// AddProgressState takes from the managers.
void AddLabelsState(ordered_json& state) {
    const std::string root(kRootName);
    state["labels"] = {
        {"coins", LabelText(root + "/TopBar/CoinLabel")},
        {"income", LabelText(root + "/TopBar/IncomeLabel")},
        {"level", LabelText(root + "/TopBar/LevelText")},
        {"cash", LabelText(root + "/TopBar/CashLabel")},
        {"timer", LabelText(root + "/" + std::string(kBoxButton) + "/CountDown/TimerText")}};
}

// The member is present in both cases: a name while a dialog is open, null otherwise.
void AddDialogState(ordered_json& state) {
    if (const auto dialog = GBUIManager::OpenDialogName()) {
        state["dialog"] = *dialog;
    } else {
        state["dialog"] = nullptr;
    }
}

// The screens that cover the board while open (boosts, the task page, the quest panel the task
// button opens in the new task mode, the achievement page, the extra pond's offer and the double
// reward), by
// their paths under the scene's root and the names `state` gives them.
struct CoveringScreen {
    // The object whose activity means that the screen is open. For ADUpgradeSlotDialog this is the
    // inner panel, because the outer object stays active while the offer is closed.
    std::string_view path;
    std::string_view name;
};
// The order here does not matter for the answer: AddScreensState sorts what is open by drawing
// order.
constexpr CoveringScreen kCoveringScreens[] = {
    {"DoubleIncome", "DoubleIncome"},
    {"AutoMerge/autoMergeDialog", "autoMergeDialog"},
    {"FasterBox", "FasterBox"},
    {"BetterBox", "BetterBox"},
    {"TaskUI/page", "TaskUI"},
    {"DoubleRewardUI", "DoubleRewardUI"},
    {"QuestUI/panel", "QuestUI"},
    {"AchievementUI/panel", "AchievementUI"},
    {"ADUpgradeSlotDialog/panel", "ADUpgradeSlotDialog"},
};
constexpr std::string_view kTv = "TvAd";
// The home screen's buttons that carry a red dot, by their names under the scene's root.
constexpr std::string_view kDottedButtons[] = {"OpenTask", "OpenAchi", "OpenShop"};

// Gives null both for an object that does not exist and for one that is hidden, be it by itself or
// by an ancestor.
const engine::GameObject* Shown(std::string_view pathBelowRoot) {
    engine::Scene* scene = engine::Scene::Current();
    if (scene == nullptr) {
        return nullptr;
    }
    const engine::GameObject* object =
        scene->Find(std::string(kRootName) + "/" + std::string(pathBelowRoot));
    return object != nullptr && object->activeInHierarchy() ? object : nullptr;
}

// Where an object of the scene's root is drawn among the root's children (later is on top).
std::size_t DrawPlace(const engine::GameObject& object) {
    const engine::GameObject* top = &object;
    // Climbs until the object is a direct child of the root, as only those can be compared by
    // sibling index. For AutoMerge/autoMergeDialog it takes one step up and gives the place of
    // AutoMerge; a direct child gives its own place.
    while (top->parent() != nullptr && top->parent()->parent() != nullptr) {
        top = top->parent();
    }
    return top->siblingIndex();
}

void AddScreensState(ordered_json& state) {
    std::vector<std::pair<std::size_t, std::string_view>> open;
    for (const CoveringScreen& screen : kCoveringScreens) {
        if (const engine::GameObject* object = Shown(screen.path)) {
            open.emplace_back(DrawPlace(*object), screen.name);
        }
    }
    // Highest place first, so the first name is the screen on top: places 12 and 15 come out as
    // 15, 12.
    std::stable_sort(open.begin(), open.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    ordered_json names = ordered_json::array();
    for (const auto& [place, name] : open) {
        names.push_back(name);
    }
    ordered_json dots = ordered_json::array();
    for (const std::string_view button : kDottedButtons) {
        // A hidden button hides its dot as well, so it is not listed then.
        if (Shown(std::string(button) + "/redDot") != nullptr) {
            dots.push_back(button);
        }
    }
    // Here "open" runs from top to bottom, and "autoMergeFree" is true once the countdown to the
    // next free auto-merge has finished.
    state["screens"] = {{"open", std::move(names)},
                        {"tv", Shown(kTv) != nullptr},
                        {"autoMergeFree", AutoMerge::freeMergeCountDownTimer().isFinish()},
                        {"dots", std::move(dots)}};
}

// The board's writers in the order of its members, each with the members it writes.
struct BoardWriter {
    // A plain function pointer, so a writer carries no state and finds what it needs through the
    // managers' instances.
    void (*write)(ordered_json&);
    // Has to name what the writer puts into the state; the registry gets this list along with the
    // function. A new member belongs in both places.
    std::vector<std::string> members;
};
const std::vector<BoardWriter>& BoardWriters() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<BoardWriter> writers = {
        {AddCityState, {"cityName", "city"}},
        {AddProgressState, {"coins", "cash", "income", "level", "xp", "allXP", "gridLevel"}},
        {AddSlotsState, {"slots"}},
        {AddSpawnerState, {"spawner"}},
        {AddLabelsState, {"labels"}},
        {AddDialogState, {"dialog"}},
        {AddScreensState, {"screens"}},
    };
    return writers;
}

}  // namespace

// The members appear in the table's order, because ordered_json keeps the order of insertion.
void AddBoardState(ordered_json& state) {
    for (const BoardWriter& writer : BoardWriters()) {
        writer.write(state);
    }
}

// Registers each writer separately with its member names, where AddBoardState runs them all in one
// go.
void RegisterBoardState(engine::console::CommandRegistry& commands) {
    for (const BoardWriter& writer : BoardWriters()) {
        commands.AddStateProvider(writer.write, writer.members);
    }
}

// Everything is checked before the pointer is touched, so a refused drag steps no frame and leaves
// the board as it was.
ConsoleAnswer DragCommand(engine::Runtime& runtime, std::string_view from, std::string_view to) {
    const auto a = ParseSlot(from);
    if (!a) {
        return Error("drag: no slot " + std::string(from));
    }
    ItemSlot* start = FindItemSlot(*a);
    if (start == nullptr || !start->gameObject().activeInHierarchy()) {
        return Error("drag: slot " + std::string(from) + " is not shown");
    }
    // Only the start has to hold a piece. The target may be empty or taken; what a drop there does
    // is up to the board.
    if (start->item() == nullptr) {
        return Error("drag: slot " + std::string(from) + " holds no piece");
    }
    engine::Vec2 target{};
    // The word "trash" is tested first, since it would not parse as a slot. The path matches the
    // nested objects that BuildTrash makes.
    if (to == "trash") {
        engine::GameObject* trash =
            runtime.scene().Find(std::string(kRootName) + "/TrashMove/" + std::string(kTrash));
        if (trash == nullptr) {
            return Error("drag: no trash");
        }
        target = trash->transform().WorldCenter();
    } else {
        const auto b = ParseSlot(to);
        if (!b) {
            return Error("drag: no slot " + std::string(to));
        }
        ItemSlot* end = FindItemSlot(*b);
        if (end == nullptr || !end->gameObject().activeInHierarchy()) {
            return Error("drag: slot " + std::string(to) + " is not shown");
        }
        target = end->transform().WorldCenter();
    }
    const engine::Vec2 origin = start->transform().WorldCenter();
    // The press gets a frame of its own, so it is handled before the first move arrives.
    runtime.ScriptPointerDown(origin);
    runtime.StepVirtualFrame();
    for (int k = 1; k <= kDragSteps; ++k) {
        // Runs from 1/8 to 1, so the last move ends on the target: from x = 100 to 180 the pointer
        // stops at 110, 120 and so on up to 180. The cast is needed, as whole-number division
        // would give 0 until the last step.
        const float t = static_cast<float>(k) / kDragSteps;
        runtime.ScriptPointerMove(
            {origin.x + (target.x - origin.x) * t, origin.y + (target.y - origin.y) * t});
        runtime.StepVirtualFrame();
    }
    // Released where the last move ended, so the drop counts for the target. With the press and
    // eight moves this makes ten frames before Settle.
    runtime.ScriptPointerUp(target);
    runtime.StepVirtualFrame();
    Settle(runtime);
    ConsoleAnswer answer;
    // The answer gives the two points used, not the outcome; whether the pieces merged, swapped or
    // went back shows in the board state.
    answer.fields = {{"from", PointForDisplay(origin)}, {"to", PointForDisplay(target)}};
    return answer;
}

// A press and a release at one point with a frame for each and no move between them, so it counts
// as a tap and not as a drag.
ConsoleAnswer TapSlotCommand(engine::Runtime& runtime, std::string_view slotText) {
    const auto index = ParseSlot(slotText);
    if (!index) {
        return Error("tapslot: no slot " + std::string(slotText));
    }
    ItemSlot* slot = FindItemSlot(*index);
    if (slot == nullptr || !slot->gameObject().activeInHierarchy()) {
        return Error("tapslot: slot " + std::string(slotText) + " is not shown");
    }
    const MergeHouse* piece = slot->item();
    // Aims at the piece itself when there is one, as it may not be at the centre of its slot. An
    // empty slot is a valid target and is tapped at its own centre.
    const engine::Vec2 at =
        piece != nullptr ? piece->transform().WorldCenter() : slot->transform().WorldCenter();
    runtime.ScriptPointerDown(at);
    runtime.StepVirtualFrame();
    runtime.ScriptPointerUp(at);
    runtime.StepVirtualFrame();
    Settle(runtime);
    ConsoleAnswer answer;
    answer.fields = {{"position", PointForDisplay(at)}};
    return answer;
}

}  // namespace wumble::scene
