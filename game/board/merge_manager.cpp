/*
 * Runs the merge board: slots show the pieces recorded in the current city, and a press, drag and
 * drop moves, swaps, merges or sells them. DragHandler lifts a piece from its slot to the
 * manager's dragParent and remembers the slot in startParent; the ItemSlot or BuildingTrash under
 * the drop then decides the outcome and updates the city record. Shared state is itemBeingDragged,
 * startParent, the moving tag on slots and dragParent, and the manager's swapping flag. Whichever
 * path ends a drag has to clear these, or later presses and drops are refused. Tweens finish the
 * motion, and some completion callbacks finish the state change too.
 */
#include "game/board/merge_manager.hpp"

#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/core/event_define.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"

namespace wumble {

namespace {

// In a swap the dragged piece settles in kReturnSeconds (0.13) while the other flies for
// kSwapSeconds (0.16), so the swapping flag is dropped by the later of the two landings.
constexpr float kLiftSeconds = 0.08f;
constexpr float kReturnSeconds = 0.13f;
constexpr float kSwapSeconds = 0.16f;
constexpr float kSlotScaleSeconds = 0.2f;
constexpr float kHoverSeconds = 0.15f;
constexpr float kTrashSeconds = 0.1f;

// The object's tag doubles as state: on a slot, the moving tag makes IsMoving() true, which closes
// the slot to presses, drops and new pieces.
bool Tagged(const engine::GameObject& object) {
    return object.tag() == kTagMoving;
}
// Accepts null so that callers can pass a weak reference's target or a parent without checking it
// first.
void Tag(engine::GameObject* object, bool moving) {
    if (object != nullptr) {
        object->tag(std::string(moving ? kTagMoving : kTagUntagged));
    }
}

// Kills the tweens bound to the image's transform first, so a quick enter and exit of the pointer
// do not leave two scalings pulling against each other.
void ScaleImage(engine::Image* image, float to, float seconds, engine::Ease ease) {
    if (image == nullptr) {
        return;
    }
    engine::TweenManager& tweens = BoardTweens(image->gameObject());
    auto& t = image->transform();
    tweens.KillTarget(&t);
    engine::DOScale(tweens, t, to, seconds).SetEase(ease);
}

struct ScaleStep {
    float scale;
    float seconds;
    engine::Ease ease;
};

// The bounce of a piece's picture as it is picked up or put down: to `first`, then to `second`,
// in place of any scaling the picture was running. No picture, no bounce.
void Bounce(engine::TweenManager& tweens, engine::GameObject* visual, ScaleStep first,
            ScaleStep second) {
    if (visual == nullptr) {
        return;
    }
    auto& v = visual->transform();
    tweens.KillTarget(&v);
    auto seq = tweens.CreateSequence();
    seq.Append(engine::DOScale(tweens, v, first.scale, first.seconds).SetEase(first.ease));
    seq.Append(engine::DOScale(tweens, v, second.scale, second.seconds).SetEase(second.ease));
    // Binding the whole sequence to the transform is what lets the KillTarget above find it when
    // the next bounce starts.
    seq.SetTarget(&v);
}

// Moves `object` under `parent`, keeping where it is on screen.
void Reparent(engine::GameObject& object, engine::GameObject* parent) {
    // The world position has to be read before SetParent, since afterwards the same local values
    // are measured from the new parent.
    const engine::Vec2 at = object.transform().worldPosition();
    object.SetParent(parent);
    object.transform().worldPosition(at);
}

// Resets anchors, offset and scale together, because a piece arriving from the drag layer still
// carries the local values it had there.
void PlaceAtCentre(engine::GameObject& piece, engine::GameObject& slot) {
    piece.SetParent(&slot);
    auto& t = piece.transform();
    t.anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t.anchoredPosition({0, 0});
    t.localScale({1, 1});
}

// Stops what is bound to the piece's own transform, such as its lift or its flight back. Bounce
// binds to the transform of the visual instead.
void StopMovements(engine::GameObject& piece) {
    BoardTweens(piece).KillTarget(&piece.transform());
}

// Subtracting moves the point up, as y grows downwards here. It keeps a held piece above the
// pointer: by 0.3 units when pressed, 0.2 while dragged.
engine::Vec2 Up(engine::Vec2 p, float units) {
    return {p.x, p.y - units * kWorldUnit};
}

// A slot a new piece may go to: open, empty, not in a move, and empty in the city's record too.
bool IsFree(const ItemSlot* slot, const City& city) {
    if (slot == nullptr || slot->item() != nullptr || !slot->IsEnable() || slot->IsMoving()) {
        return false;
    }
    // A slot past the end of the record counts as empty there: with 10 entries, slot 12 passes on
    // the size check and buildings[12] is not read.
    const auto i = static_cast<std::size_t>(slot->index);
    return i >= city.buildings.size() || !city.buildings[i] || city.buildings[i]->IsEmpty();
}

// A drop on a slot can raise this from both OnPointerUp and OnDrop, so EndDrag listeners must
// tolerate hearing it twice for one drag.
void RaiseEndDrag(void* sender) {
    EventManager::Instance().DispatchEvent(EventDefine::EndDrag, sender, nullptr);
}

}  // namespace

// Searches by the slot's own index rather than its position in itemSlots, so the list may be in a
// different order or hold nulls. Returns null without a manager or a match.
ItemSlot* FindItemSlot(std::int32_t index) {
    const MergeManager* manager = MergeManager::instance;
    if (manager == nullptr) {
        return nullptr;
    }
    for (ItemSlot* slot : manager->itemSlots) {
        if (slot != nullptr && slot->index == index) {
            return slot;
        }
    }
    return nullptr;
}

// Adds the CanvasGroup on first use. A dragged piece lies under the pointer, so it must stop
// taking hits for the slot or trash beneath to receive the drop.
void SetReceivesHits(engine::GameObject& piece, bool receives) {
    auto* group = piece.GetComponent<engine::CanvasGroup>();
    if (group == nullptr) {
        group = &piece.AddComponent<engine::CanvasGroup>();
    }
    group->blocksRaycasts(receives);
}

// A piece without a group has not been switched off yet, so it counts as receiving hits.
bool ReceivesHits(const engine::GameObject& piece) {
    const auto* group = piece.GetComponent<engine::CanvasGroup>();
    return group == nullptr || group->blocksRaycasts();
}

// ---------------------------------------------------------------------------------------------
// MergeManager

void MergeManager::Awake() {
    instance = this;
    auto& bus = EventManager::Instance();
    cityChange_ = bus.Connect(EventDefine::CityChange,
                              EventHandler::Bind<&MergeManager::OnRebuildState>(*this));
    rebuildDiscover_ = bus.Connect(EventDefine::MergeRebuildDiscover,
                                   EventHandler::Bind<&MergeManager::OnRebuildState>(*this));
}

void MergeManager::OnDestroy() {
    // Clears the pointer only if it is still this manager's, so destroying an old manager after a
    // new one has woken leaves the new one in place.
    if (instance == this) {
        instance = nullptr;
    }
}

void MergeManager::OnRebuildState(void* /*sender*/, const EventArgs* /*args*/) {
    Service<Experiments>::Get().RefreshRebuildExp();
}

// Returns the first free slot in itemSlots order, or null when the board is full. Both the scene
// and the city record must show the slot empty, so one that is mid-change in either is passed
// over.
ItemSlot* MergeManager::GetFreeItemSlot() const {
    const City& city = BoardCity().currentCity();
    for (ItemSlot* slot : itemSlots) {
        if (IsFree(slot, city)) {
            return slot;
        }
    }
    return nullptr;
}

std::int32_t MergeManager::GetFreeItemSlotCount() const {
    const City& city = BoardCity().currentCity();
    std::int32_t count = 0;
    for (ItemSlot* slot : itemSlots) {
        count += IsFree(slot, city) ? 1 : 0;
    }
    return count;
}

ItemSlot* MergeManager::GetAdGridItemSlot() const {
    for (ItemSlot* slot : itemSlots) {
        if (slot != nullptr && slot->isADGrid) {
            return slot;
        }
    }
    return nullptr;
}

// Counts unlocked slots whether or not they hold a piece, unlike GetFreeItemSlotCount.
std::int32_t MergeManager::GetActiveSlotCount() const {
    std::int32_t count = 0;
    for (ItemSlot* slot : itemSlots) {
        if (slot != nullptr && slot->IsEnable()) {
            ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// ItemSlot

void ItemSlot::Start() {
    Init();
    cityChange_ = EventManager::Instance().Connect(
        EventDefine::CityChange, EventHandler::Bind<&ItemSlot::OnCityChange>(*this));
    if (button != nullptr) {
        click_ = button->onClick.Connect(Lifetime(), [this] { OnButton(); });
    }
}

void ItemSlot::OnDestroy() {
    cityChange_ = {};
}

bool ItemSlot::IsEnable() const {
    // Falls back to the city's own level when no LevelProgress exists. The bound is inclusive: a
    // slot with levelToUnlock 4 is closed at level 3 and open at level 4.
    const std::int32_t grid = LevelProgress::instance != nullptr
                                  ? LevelProgress::instance->GetGridLevel()
                                  : BoardCity().currentCity().level;
    return grid >= levelToUnlock;
}

bool ItemSlot::IsMoving() const {
    return Tagged(gameObject());
}

MergeHouse* ItemSlot::item() const {
    for (const auto& child : gameObject().children()) {
        // A destroyed piece may still hang under the slot for a while. Skipping it lets
        // OnCityChange destroy the old piece and have Init see an empty slot in the same call.
        if (child->IsDestroyed()) {
            continue;
        }
        if (auto* house = child->GetComponent<MergeHouse>()) {
            return house;
        }
    }
    return nullptr;
}

// Returns null when there is no manager, the template gives no object, or the object has no
// MergeHouse. Callers must check before using the result.
MergeHouse* ItemSlot::CreatePiece(std::shared_ptr<Building> building) {
    MergeManager* manager = MergeManager::instance;
    if (manager == nullptr) {
        return nullptr;
    }
    engine::GameObject* object =
        gameObject().scene().Instantiate(manager->houseTemplate, &gameObject());
    if (object == nullptr) {
        return nullptr;
    }
    PlaceAtCentre(*object, gameObject());
    auto* house = object->GetComponent<MergeHouse>();
    if (house != nullptr) {
        house->Init(std::move(building));
    }
    return house;
}

// Builds the slot's piece from the city record. It does nothing if the record is empty or a piece
// is already there, so calling it again does not create a second one.
void ItemSlot::Init() {
    const City& city = BoardCity().currentCity();
    const auto i = static_cast<std::size_t>(index);
    if (i >= city.buildings.size() || !city.buildings[i] || city.buildings[i]->IsEmpty() ||
        item() != nullptr) {
        return;
    }
    // The piece is given the city's own shared Building, not a copy made here. The checks above
    // guarantee it is not null, which the building->isUnpacked read below relies on.
    MergeHouse* house = CreatePiece(city.buildings[i]);
    if (house == nullptr) {
        return;
    }
    if (house->building->isUnpacked) {
        house->OpenBoxAtInit(false);
    }
    if (Service<Tutorial>::Get().ShouldTutorial()) {
        // The id runs one behind the slot index: slot 1 gets Guide_0 and slot 2 gets Guide_1.
        // Pieces in other slots keep an empty id.
        if (index == 2) {
            house->tutorialId = "Guide_1";
        } else if (index == 1) {
            house->tutorialId = "Guide_0";
        }
    }
}

// Rebuilds the piece from scratch instead of updating it, so pointers to the old MergeHouse must
// not be kept across a city change.
void ItemSlot::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    if (MergeHouse* house = item()) {
        engine::Destroy(house->gameObject());
    }
    Init();
}

void ItemSlot::OnButton() {
    if (!isADGrid) {
        return;
    }
    RecordAnalyticsEvent("Velmora_Homepage_Bugland_Click", {{"value", std::to_string(index)}});
    // The arguments live on this stack frame, so a listener must copy what it needs and not keep
    // the pointer.
    GridUpgradeArgs args;
    args.index = index;
    EventManager::Instance().DispatchEvent(EventDefine::GridUpgradeClick, this, &args);
}

// Sprite 1 is the ad look and sprite 0 the normal one. The button works only in the ad state, and
// leaving that state also ends the hint animation.
void ItemSlot::SetADGridState(bool value) {
    isADGrid = value;
    if (image != nullptr) {
        if (const engine::Sprite* sprite = gridSprite[value ? 1 : 0]) {
            image->sprite(*sprite);
        }
        image->color(engine::Color::White());
    }
    if (button != nullptr) {
        button->enabled(value);
    }
    if (!value) {
        StopMoreSlotTipsAnim();
    }
}

void ItemSlot::StartMoreSlotTipsAnim() {
    if (tipsRunning() || tipsImage == nullptr) {
        return;
    }
    tips_ = StartRoutine(TipsRoutine());
}

bool ItemSlot::tipsRunning() const {
    return const_cast<ItemSlot*>(this)->routines().IsRunning(tips_);
}

// Loops until StopMoreSlotTipsAnim stops it. Each round plays four fades of 1 second, 4 seconds in
// total, while the wait is kHintPeriod from the start of the sequence and not from its end.
engine::Routine ItemSlot::TipsRoutine() {
    const engine::Sprite* hint =
        engine::Resources::Instance().LoadSprite("Sprites/GameScreen/ic_grid_ad_unlock_tips");
    while (true) {
        engine::TweenManager& tweens = BoardTweens(gameObject());
        // Ends a sequence left from the previous round, in case it is still fading when the new
        // one starts.
        tweens.KillTarget(tipsImage.get());
        if (hint != nullptr) {
            tipsImage->sprite(*hint);
        }
        tipsImage->gameObject().SetActive(true);
        auto seq = tweens.CreateSequence();
        for (const float alpha : {0.6f, 1.0f, 0.6f, 1.0f}) {
            seq.Append(engine::DOFade(tweens, *tipsImage, alpha, 1.0f));
        }
        seq.SetTarget(tipsImage.get());
        co_await engine::WaitForSeconds(kHintPeriod);
    }
}

// Stopping the routine does not end the fade it has already started, so the tween is killed
// separately before the hint is hidden.
void ItemSlot::StopMoreSlotTipsAnim() {
    StopRoutine(tips_);
    tips_ = {};
    if (tipsImage != nullptr) {
        BoardTweens(gameObject()).KillTarget(tipsImage.get());
        tipsImage->gameObject().SetActive(false);
    }
    if (image != nullptr) {
        if (const engine::Sprite* sprite = gridSprite[isADGrid ? 1 : 0]) {
            image->sprite(*sprite);
        }
    }
}

// Hover growth is for a drop target, so it needs a drag in progress and a slot that is not in the
// ad state.
void ItemSlot::OnPointerEnter(engine::PointerEventData& /*data*/) {
    if (DragHandler::itemBeingDragged && !isADGrid) {
        ScaleImage(image.get(), 1.05f, kHoverSeconds, engine::Ease::OutQuad);
    }
}

void ItemSlot::OnPointerExit(engine::PointerEventData& /*data*/) {
    if (DragHandler::itemBeingDragged && !isADGrid) {
        ScaleImage(image.get(), 1.0f, kHoverSeconds, engine::Ease::OutQuad);
    }
}

void ItemSlot::OnDrop(engine::PointerEventData& /*data*/) {
    MergeHouse* dragged = DragHandler::itemBeingDragged.get();
    // The start slot is tagged as moving by OnBeginDrag, so dropping a piece back on its own slot
    // stops here and the flight begun by OnPointerUp carries it home.
    if (isADGrid || dragged == nullptr || !dragged->isUnpacked || IsMoving()) {
        return;
    }
    MergeManager* manager = MergeManager::instance;
    ItemSlot* start = DragHandler::startParent.get();
    if (manager == nullptr || start == nullptr) {
        return;
    }
    engine::TweenManager& tweens = BoardTweens(gameObject());
    engine::GameObject& d = dragged->gameObject();
    MergeHouse* target = item();
    // The dragged piece hangs under dragParent and not under a slot, so item() can only find a
    // different piece.
    if (target == nullptr) {
        // Move into the empty slot.
        StopMovements(d);
        // Cancels the flight back that OnPointerUp may have started; otherwise it would keep
        // pulling the piece away. Hits are turned on again in OnEndDrag.
        SetReceivesHits(d, false);
        Reparent(d, &gameObject());
        Tag(manager->dragParent.get(), false);
        manager->SetHouseSwaping(true);
        engine::DOAnchorPos(tweens, d.transform(), {0, 0}, kReturnSeconds)
            .SetEase(engine::Ease::OutCubic)
            .OnComplete([] {
                // Looks the manager up again when the tween ends, since it may have been destroyed
                // during the flight.
                if (MergeManager::instance != nullptr) {
                    MergeManager::instance->SetHouseSwaping(false);
                }
            });
        // The record changes at once, before the piece has landed, whereas the swap below waits
        // for the landing.
        BoardCity().MoveBuilding(start->index, index);
    } else if (target->id() != dragged->id() || !target->isUnpacked) {
        // Swap: the target piece flies to the start slot, the dragged one settles here.
        manager->SetHouseSwaping(true);
        // Pieces with different ids land here, and so does a target still in its box even when the
        // ids match, because a merge needs both opened.
        RecordAnalytics("Homepage_Swap_Click");
        StopMovements(d);
        // Keeps the start slot closed while the target piece is on its way to it; the completion
        // callback clears the tag.
        Tag(&start->gameObject(), true);
        engine::GameObject& p = target->gameObject();
        SetReceivesHits(p, false);
        SetReceivesHits(d, false);
        StopMovements(p);
        // Over the board while it flies (the drag layer), not in the grid, whose layout would
        // take it for one more cell.
        Reparent(p, manager->dragParent.get());
        p.transform().worldPosition(transform().WorldCenter());
        // Weak references, because a city change or a scene teardown may destroy a slot or the
        // piece before the tween ends. The old start is captured here, before startParent is
        // pointed elsewhere.
        engine::WeakRef<ItemSlot> oldStart(start);
        engine::WeakRef<MergeHouse> moved(target);
        engine::WeakRef<ItemSlot> here(this);
        engine::DOMove(tweens, p.transform(), start->transform().WorldCenter(), kSwapSeconds)
            .SetEase(engine::Ease::OutCubic)
            .OnComplete([oldStart, moved, here] {
                ItemSlot* from = oldStart.get();
                MergeHouse* piece = moved.get();
                if (from != nullptr && piece != nullptr) {
                    PlaceAtCentre(piece->gameObject(), from->gameObject());
                    SetReceivesHits(piece->gameObject(), true);
                }
                if (from != nullptr) {
                    Tag(&from->gameObject(), false);
                    if (ItemSlot* to = here.get()) {
                        // The record is swapped only if both slots still exist, using the indices
                        // of the original start and of this slot.
                        BoardCity().SwapBuilding(from->index, to->index);
                    }
                }
                if (MergeManager::instance != nullptr) {
                    MergeManager::instance->SetHouseSwaping(false);
                }
            });
        // OnEndDrag clears the tag of whatever startParent names. Pointing it at this slot keeps
        // the old start tagged until the other piece has landed there.
        DragHandler::startParent.Reset(this);
        Tag(manager->dragParent.get(), false);
        Reparent(d, &gameObject());
        engine::DOAnchorPos(tweens, d.transform(), {0, 0}, kReturnSeconds)
            .SetEase(engine::Ease::OutCubic);
    } else {
        // The dragged piece may be destroyed when this returns, so the lines after it touch just
        // the slot.
        Merge(*dragged, *target);
    }
    // OnPointerExit shrinks the slot only during a drag, so the drop has to undo the hover growth
    // itself.
    ScaleImage(image.get(), 1.0f, kSlotScaleSeconds, engine::Ease::OutCubic);
    RaiseEndDrag(this);
}

// Tries to level up the target and, if that succeeds, consumes the dragged piece. If LevelUp
// refuses, the fortune case is tried, and otherwise nothing is touched.
void ItemSlot::Merge(MergeHouse& dragged, MergeHouse& target) {
    MergeManager* manager = MergeManager::instance;
    ItemSlot* start = DragHandler::startParent.get();
    // Everything of a merge but what it yields: the dragged piece goes, experience is added.
    const auto consumeDragged = [&](std::int32_t experience) {
        // Empties the start slot's entry in the city. The flags and tags below are cleared by hand
        // because the flight back, whose callback would have cleared them, is stopped before the
        // piece is destroyed.
        DragHandler::RemoveOriginal();
        if (LevelProgress::instance != nullptr) {
            LevelProgress::instance->AddXP(experience);
        }
        if (start != nullptr) {
            Tag(&start->gameObject(), false);
        }
        if (manager != nullptr) {
            manager->SetHouseSwaping(false);
            Tag(manager->dragParent.get(), false);
        }
        StopMovements(dragged.gameObject());
        engine::Destroy(dragged.gameObject());
    };
    const auto adjust = [] { RecordAttribution(AttributionToken::merge_click); };

    if (target.LevelUp()) {
        // Read after LevelUp, so it is the new level. Experience is one less: a target that now
        // reads level 4 gives 3.
        const std::int32_t level = target.buildingLevel();
        PlaySound("prize");
        RecordAnalyticsEvent("Homepage_Merge_Click", {{"value", std::to_string(level)}});
        adjust();
        consumeDragged(level - 1);
        CityManager& city = BoardCity();
        bool isNew = false;
        if (const BuildingSData* record = target.staticData()) {
            // Tells listeners through isDiscoverRebuild whether the city reports this level-up as
            // new; without static data it stays false. The record is updated before the event, so
            // listeners see the city after the merge.
            isNew = city.BuildingLevelUp(*record, level);
        }
        city.Merge(level);
        MergeHouseArg args;
        args.house = &target;
        args.isDiscoverRebuild = isNew;
        EventManager::Instance().DispatchEvent(EventDefine::MergeHouse, this, &args);
        if (Service<Tutorial>::Get().index() == 2) {
            Service<Tutorial>::Get().Next();
            RecordAnalyticsEvent(
                "new_user_guidance",
                {{"action", "click"}, {"click_status", "correct"}, {"record", "merge"}});
        }
        return;
    }
    if (target.id() == 10050 && Service<FortuneCreature>::Get().IsFortuneDogActive()) {
        const std::int32_t level = target.buildingLevel();
        PlaySound("prize");
        RecordAnalyticsEvent("Homepage_Merge_Click", {{"value", std::to_string(level)}});
        adjust();
        consumeDragged(level - 1);
        // Here both pieces go: consumeDragged emptied the start slot's entry, and this empties the
        // target's own. Unlike the normal merge, the level is the one the target already had.
        BoardCity().SetBuilding(index, nullptr);
        engine::Destroy(target.gameObject());
        MergeFortuneArg args;
        args.fortuneDog = Service<FortuneCreature>::Get().GenerateFortuneDog();
        EventManager::Instance().DispatchEvent(EventDefine::MergeFortune, this, &args);
    }
    // Otherwise the top of the ladder: nothing changes and the dragged piece flies back.
}

// ---------------------------------------------------------------------------------------------
// DragHandler

MergeHouse* DragHandler::house() const {
    return gameObject().GetComponent<MergeHouse>();
}

// Changes just the city record, not the scene object. It depends on startParent still naming the
// slot the piece came from, so call it before startParent is changed.
void DragHandler::RemoveOriginal() {
    if (ItemSlot* start = startParent.get()) {
        BoardCity().SetBuilding(start->index, nullptr);
    }
}

// Lifts the piece at the press, before it is known whether a drag follows. A press without a drag
// is undone by OnPointerUp, which flies the piece back.
void DragHandler::OnPointerDown(engine::PointerEventData& data) {
    MergeManager* manager = MergeManager::instance;
    MergeHouse* piece = house();
    engine::GameObject* parent = gameObject().parent();
    ItemSlot* slot = parent != nullptr ? parent->GetComponent<ItemSlot>() : nullptr;
    if (manager == nullptr || piece == nullptr || manager->IsHouseSwapingOrMoving() ||
        slot == nullptr || slot->IsMoving() || !piece->isUnpacked) {
        // Must be cleared here, as OnBeginDrag and OnPointerUp read it to ignore the rest of a
        // refused press.
        canDrag = false;
        return;
    }
    canDrag = true;
    // Taken before the piece changes parent and starts to rise, as this is the point ReturnToStart
    // flies to.
    startPosition = transform().worldPosition();
    startParent.Reset(slot);
    ScaleImage(slot->image.get(), 1.05f, kSlotScaleSeconds, engine::Ease::OutQuad);
    Reparent(gameObject(), manager->dragParent.get());
    Tag(manager->dragParent.get(), true);
    manager->SetHouseSwaping(true);
    engine::TweenManager& tweens = BoardTweens(gameObject());
    // Dips to 0.8 in 0.05 s, then grows to 1.3 in 0.1 s and stays there while held; the bounce in
    // OnPointerUp brings it back to 1.0.
    Bounce(tweens, piece->visual.get(), {0.8f, 0.05f, engine::Ease::InCubic},
           {1.3f, 0.1f, engine::Ease::OutCubic});
    engine::DOMove(tweens, transform(), Up(data.position, 0.3f), kLiftSeconds)
        .SetEase(engine::Ease::InOutCubic);
    BeginDragArgs args;
    args.house = piece;
    EventManager::Instance().DispatchEvent(EventDefine::BeginDrag, this, &args);
}

void DragHandler::OnBeginDrag(engine::PointerEventData& data) {
    MergeHouse* piece = house();
    // Dragging a boxed piece counts as a tap: it asks for the box to open and the drag ends.
    if (piece != nullptr && !piece->isUnpacked) {
        piece->OnClick();
        data.CancelDrag();
        return;
    }
    if (!canDrag || piece == nullptr) {
        data.CancelDrag();
        return;
    }
    itemBeingDragged.Reset(piece);
    if (MergeManager* manager = MergeManager::instance) {
        manager->SetHouseSwaping(true);
    }
    if (ItemSlot* start = startParent.get()) {
        Tag(&start->gameObject(), true);
    }
    SetReceivesHits(gameObject(), false);
}

void DragHandler::OnDrag(engine::PointerEventData& data) {
    MergeHouse* piece = house();
    if (piece == nullptr || itemBeingDragged.get() != piece || !piece->isUnpacked) {
        return;
    }
    // The lift from OnPointerDown may still be running, and it would pull the piece off the
    // pointer if it were left alive.
    StopMovements(gameObject());
    transform().worldPosition(Up(data.position, 0.2f));
}

void DragHandler::OnPointerUp(engine::PointerEventData& /*data*/) {
    MergeHouse* piece = house();
    ItemSlot* start = startParent.get();
    if (piece == nullptr || !piece->isUnpacked || start == nullptr || !canDrag) {
        return;
    }
    // Spent here, so a second pointer-up for the same press does nothing.
    canDrag = false;
    MergeManager* manager = MergeManager::instance;
    Tag(gameObject().parent(), true);
    if (manager != nullptr) {
        manager->SetHouseSwaping(true);
    }
    ScaleImage(start->image.get(), 1.0f, kSlotScaleSeconds, engine::Ease::OutQuad);
    RaiseEndDrag(this);
    Bounce(BoardTweens(gameObject()), piece->visual.get(), {0.9f, 0.1f, engine::Ease::OutCubic},
           {1.0f, 0.1f, engine::Ease::InCubic});
    // Still being under dragParent means no slot has taken the piece, so it starts home. A drop
    // handled after this stops that flight.
    if (manager != nullptr && gameObject().parent() == manager->dragParent.get()) {
        ReturnToStart();
    }
}

void DragHandler::ReturnToStart() {
    SetReceivesHits(gameObject(), false);
    engine::TweenManager& tweens = BoardTweens(gameObject());
    StopMovements(gameObject());
    // The tween can outlive the piece or the slot, so the callback holds both weakly and checks
    // them.
    engine::WeakRef<DragHandler> self(this);
    engine::WeakRef<ItemSlot> start(startParent.get());
    engine::DOMove(tweens, transform(), startPosition, kReturnSeconds)
        .SetEase(engine::Ease::InOutCubic)
        .OnComplete([self, start] {
            DragHandler* handler = self.get();
            if (handler == nullptr) {
                return;
            }
            Tag(handler->gameObject().parent(), false);
            ItemSlot* slot = start.get();
            if (slot != nullptr) {
                Tag(&slot->gameObject(), false);
                // The flight ends at a world position; this puts the piece back under its slot and
                // resets its local placement. If the slot is gone, this step is skipped but the
                // swapping flag is still dropped.
                PlaceAtCentre(handler->gameObject(), slot->gameObject());
            }
            if (MergeManager::instance != nullptr) {
                MergeManager::instance->SetHouseSwaping(false);
            }
            SetReceivesHits(handler->gameObject(), true);
        });
}

void DragHandler::OnEndDrag(engine::PointerEventData& /*data*/) {
    MergeHouse* piece = house();
    if (piece == nullptr || !piece->isUnpacked) {
        return;
    }
    // Ends the drag for hover and drop checks. After a swap startParent names the drop slot, so
    // that is the tag cleared below.
    itemBeingDragged.Reset();
    if (ItemSlot* start = startParent.get()) {
        Tag(&start->gameObject(), false);
    }
    SetReceivesHits(gameObject(), true);
}

void DragHandler::OnPointerClick(engine::PointerEventData& /*data*/) {
    if (MergeHouse* piece = house(); piece != nullptr && !piece->isUnpacked) {
        piece->OnClick();
    }
}

// On return to the application, a piece still in the drag layer may have lost its release. It is
// put down as if the pointer had just been lifted.
void DragHandler::OnApplicationPause(bool paused) {
    MergeManager* manager = MergeManager::instance;
    if (paused || manager == nullptr || gameObject().parent() != manager->dragParent.get()) {
        return;
    }
    itemBeingDragged.Reset();
    // OnPointerUp ignores the call when canDrag is false, so it is set to force the return. The
    // event can be blank because OnPointerUp does not read it.
    canDrag = true;
    engine::PointerEventData none;
    OnPointerUp(none);
}

// ---------------------------------------------------------------------------------------------
// BuildingTrash

void BuildingTrash::Awake() {
    instance = this;
    auto& bus = EventManager::Instance();
    beginDrag_ =
        bus.Connect(EventDefine::BeginDrag, EventHandler::Bind<&BuildingTrash::OnBeginDrag>(*this));
    endDrag_ =
        bus.Connect(EventDefine::EndDrag, EventHandler::Bind<&BuildingTrash::OnEndDrag>(*this));
}

void BuildingTrash::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void BuildingTrash::Update() {
    // Zero or less means the amount is already hidden. A new sale resets the timer to its full
    // length, so the display is extended and not cut short by the earlier sale.
    if (earningsTimer_ <= 0.0f) {
        return;
    }
    earningsTimer_ -= engine::Time::Instance().deltaTime();
    if (earningsTimer_ <= 0.0f && earnings != nullptr) {
        earnings->SetActive(false);
    }
}

void BuildingTrash::OnDrop(engine::PointerEventData& /*data*/) {
    MergeHouse* dragged = DragHandler::itemBeingDragged.get();
    if (dragged == nullptr || !dragged->isUnpacked) {
        return;
    }
    // Price and level are read before the piece is destroyed. A piece without static data sells
    // for 0 but is still removed.
    const BuildingSData* record = dragged->staticData();
    const std::int64_t amount = record != nullptr ? GetBasePrice(*record) : 0;
    const std::int32_t level = dragged->buildingLevel();
    {
        // The price and the city without the piece are stored together, so a kill cannot give
        // the piece back and keep its price.
        engine::PrefTransaction sale;
        Service<CoinLedger>::Get().AddCoins(amount);
        DragHandler::RemoveOriginal();
        BoardCity().Save(true);
    }
    lastSale_ = amount;
    if (ItemSlot* start = DragHandler::startParent.get()) {
        Tag(&start->gameObject(), false);
    }
    if (MergeManager* manager = MergeManager::instance) {
        manager->SetHouseSwaping(false);
        Tag(manager->dragParent.get(), false);
    }
    // Ends the flight back that OnPointerUp may have started, so no tween is left working on a
    // destroyed piece.
    StopMovements(dragged->gameObject());
    engine::Destroy(dragged->gameObject());
    engine::TweenManager& tweens = BoardTweens(gameObject());
    tweens.KillTarget(&transform());
    engine::DOScale(tweens, transform(), 1.0f, kTrashSeconds);
    if (earningsText != nullptr) {
        earningsText->text("+" + Service<CoinLedger>::Get().GetSuffix(amount));
    }
    if (earnings != nullptr) {
        earnings->SetActive(true);
        // "begin": the amount rises from the trash.
        auto& t = earnings->transform();
        tweens.KillTarget(&t);
        t.localScale({0.6f, 0.6f});
        engine::DOScale(tweens, t, 1.0f, 0.15f).SetEase(engine::Ease::OutBack);
    }
    earningsTimer_ = kEarningsSeconds;
    EventManager::Instance().DispatchEvent(EventDefine::SellBuilding, this, nullptr);
    RecordAnalyticsEvent("Velmora_Homepage_BuildingSell", {{"value", std::to_string(level)}});
}

// While a piece is held, the trash grows to 1.2 and slides out to kTrashOut. Tweens are killed
// first so that a quick release and new press start from the current place.
void BuildingTrash::OnBeginDrag(void* /*sender*/, const EventArgs* /*args*/) {
    engine::TweenManager& tweens = BoardTweens(gameObject());
    tweens.KillTarget(&transform());
    engine::DOScale(tweens, transform(), 1.2f, kTrashSeconds);
    if (trashMove != nullptr) {
        tweens.KillTarget(&trashMove->transform());
        engine::DOAnchorPos(tweens, trashMove->transform(), kTrashOut, kTrashSeconds);
    }
}

// Reverses OnBeginDrag. Hearing EndDrag twice is harmless, since the second call just restarts the
// tweens towards the same rest values.
void BuildingTrash::OnEndDrag(void* /*sender*/, const EventArgs* /*args*/) {
    engine::TweenManager& tweens = BoardTweens(gameObject());
    tweens.KillTarget(&transform());
    engine::DOScale(tweens, transform(), 1.0f, kTrashSeconds);
    if (trashMove != nullptr) {
        tweens.KillTarget(&trashMove->transform());
        engine::DOAnchorPos(tweens, trashMove->transform(), kTrashRest, kTrashSeconds);
    }
}

}  // namespace wumble
