/*
 * Runs one piece on the board from closed box to coin producer and draws the building inside it.
 * Start opens a normal chest at once; other chests wait for a click, handled at the end of the
 * frame. Once the piece is unpacked, Update pays coins on a timer. Level changes alter the
 * building, which the city's list shares, and then call SetHouse to redraw. Piece and building
 * each keep an isUnpacked flag, and a difference between them tells a building restored as open
 * from one opened now.
 */
#include "game/board/merge_house.hpp"

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/resources/resources.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/services/boosts.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/records.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

// Counts a shown effect's seconds down and hides it when they run out.
void HideWhenDone(float& seconds, float dt, const engine::WeakObject& effect) {
    // 0 or less means nothing is running, so an effect is hidden once and not switched off again
    // in each frame.
    if (seconds <= 0.0f) {
        return;
    }
    seconds -= dt;
    if (seconds > 0.0f) {
        return;
    }
    if (engine::GameObject* object = effect.get()) {
        object->SetActive(false);
    }
}

}  // namespace

engine::TweenManager& BoardTweens(const engine::GameObject& object) {
    // KillTarget has to reach the manager that made the tween, so creating and killing both get
    // their manager from this function.
    engine::Runtime* runtime = object.scene().runtime();
    if (runtime == nullptr) {
        // Without a frame loop tweens never advance; a process-wide manager keeps calls valid.
        static engine::TweenManager idle;
        return idle;
    }
    return runtime->tweens();
}

void BuildingObject::Start() {
    const engine::Vec2 holder = transform().RectSize();
    if (img != nullptr) {
        auto& t = img->transform();
        t.anchors({0.5f, 1.0f}, {0.5f, 1.0f});
        t.pivot({0.5f, 1.0f});
        t.size(holder);
        t.anchoredPosition({0, 0});
    }
    if (skeletonImg != nullptr) {
        auto& t = skeletonImg->transform();
        // A holder 120 wide gives a scale of 0.35; one 180 wide gives 1.5 × 0.35 = 0.525, and the
        // vertical offset below grows by the same 1.5.
        const float scale = holder.x / 120.0f * 0.35f;
        t.anchors({0.5f, 1.0f}, {0.5f, 1.0f});
        t.pivot({0.5f, 1.0f});
        t.size(holder);
        t.localScale({scale, scale});
        // Design space grows downwards: "up" is a negative offset.
        t.anchoredPosition({0, -skeletonMovePosY * holder.x / 120.0f});
    }
}

void BuildingObject::SetBuildingData(const BuildingSData& record, bool unlocked) {
    if (img == nullptr) {
        return;
    }
    img->gameObject().SetActive(true);
    if (skeletonImg != nullptr) {
        skeletonImg->SetActive(false);
    }
    if (const engine::Sprite* sprite = GetIconSprite(record)) {
        img->sprite(*sprite);
    } else {
        // Without this, a record that has no icon would leave the previous building's picture in
        // place.
        img->ClearSprite();
    }
    img->grey(!unlocked);
}

std::int32_t MergeHouse::buildingLevel() const {
    const BuildingSData* record = staticData();
    return record != nullptr ? record->level : 0;
}

const BuildingSData* MergeHouse::staticData() const {
    return building ? building->staticData() : nullptr;
}

std::int32_t MergeHouse::SlotIndex() const {
    if (!building) {
        return -1;
    }
    const City& city = BoardCity().currentCity();
    for (std::size_t i = 0; i < city.buildings.size(); ++i) {
        // Compared by identity, because two pieces of the same kind share equal data but are
        // different buildings in different city slots.
        if (city.buildings[i].get() == building.get()) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void MergeHouse::Start() {
    if (MergeManager* manager = MergeManager::instance; manager != nullptr && chestImage) {
        if (const engine::Sprite* chest = manager->chests[0]) {
            chestImage->sprite(*chest);
        }
    }
    if (lvlImage != nullptr) {
        lvlImage->gameObject().SetActive(true);
    }
    if (lvlText != nullptr) {
        lvlText->gameObject().SetActive(true);
    }
    SetHouse(false);
    OpenBoxAtInit(true);
    timeToProduceCoins = kTimeToProduceCoins;
    // A random start so that pieces do not produce in step: the first production comes 1.5 to
    // 3.5 seconds after creation.
    productionTimer = engine::Random::Instance().Range(-1.0f, 1.0f);

    auto& bus = EventManager::Instance();
    spawnLevel_ = bus.Connect(EventDefine::SpawnLevelChange,
                              EventHandler::Bind<&MergeHouse::OnSpawnLevelChange>(*this));
    beginDrag_ =
        bus.Connect(EventDefine::BeginDrag, EventHandler::Bind<&MergeHouse::OnBeginDrag>(*this));
    endDrag_ =
        bus.Connect(EventDefine::EndDrag, EventHandler::Bind<&MergeHouse::OnEndHighlight>(*this));
    sell_ = bus.Connect(EventDefine::SellBuilding,
                        EventHandler::Bind<&MergeHouse::OnEndHighlight>(*this));
}

void MergeHouse::OnDestroy() {
    spawnLevel_ = {};
    beginDrag_ = {};
    endDrag_ = {};
    sell_ = {};
    engine::TweenManager& tweens = BoardTweens(gameObject());
    if (wireframeImage != nullptr) {
        // The highlight tween loops without end, so it has to be killed before its transform goes
        // away with the piece.
        tweens.KillTarget(&wireframeImage->transform());
    }
}

void MergeHouse::SetHouse(bool updateSpriteDelay) {
    if (chestType() == ChestType::puzzle) {
        if (chestObject != nullptr) {
            chestObject->SetActive(false);
        }
        if (puzzleObject != nullptr) {
            puzzleObject->SetActive(true);
        }
        return;
    }
    if (puzzleObject != nullptr) {
        puzzleObject->SetActive(false);
    }
    if (!isUnpacked && chestObject != nullptr) {
        chestObject->SetActive(true);
    }
    if (updateSpriteDelay) {
        // A second level change within the delay replaces the waiting routine. The routine reads
        // the record only when it wakes, so it shows the latest level.
        StopRoutine(sprite_);
        sprite_ = StartRoutine(DelayedSprite());
    } else {
        ShowBuildingPicture();
    }
    if (MergeManager* manager = MergeManager::instance; manager != nullptr && chestImage) {
        const auto type = static_cast<std::size_t>(chestType());
        if (type < manager->chests.size() && manager->chests[type] != nullptr) {
            chestImage->sprite(*manager->chests[type]);
        }
    }
}

engine::Routine MergeHouse::DelayedSprite() {
    co_await engine::WaitForSeconds(kSpriteDelay);
    ShowBuildingPicture();
}

void MergeHouse::ShowBuildingPicture() {
    const BuildingSData* record = staticData();
    if (record == nullptr) {
        return;
    }
    if (buildingObject != nullptr) {
        buildingObject->SetBuildingData(*record, true);
    }
    if (lvlText != nullptr) {
        lvlText->text(std::to_string(record->level));
    }
}

void MergeHouse::RaiseOpenHouse() {
    OpenHouseArgs args;
    args.house = this;
    EventManager::Instance().DispatchEvent(EventDefine::OpenHouse, this, &args);
}

void MergeHouse::MarkOpen() {
    isUnpacked = true;
    if (building) {
        building->isUnpacked = true;
    }
    if (unpackedObject != nullptr) {
        unpackedObject->SetActive(true);
    }
    if (chestObject != nullptr) {
        chestObject->SetActive(false);
    }
}

void MergeHouse::OpenBoxAtInit(bool fromInit) {
    if (isUnpacked || !building) {
        return;
    }
    BoardCity().OpenChest(*building, true);
    // At start only a normal chest opens by itself; the others keep their box for OnClick. A
    // building already marked unpacked opens without OpenHouse, and that test has to come before
    // MarkOpen, which sets the flag.
    if (fromInit && building->type != ChestType::normal) {
        return;
    }
    if (!building->isUnpacked) {
        RaiseOpenHouse();
    }
    MarkOpen();
    if (chestOpenEffect != nullptr) {
        chestOpenEffect->SetActive(false);
    }
}

void MergeHouse::OnClick() {
    // clickPending_ keeps a second click in the same frame from starting another routine, since
    // isUnpacked is still false until the first one finishes.
    if (isUnpacked || clickPending_) {
        return;
    }
    clickPending_ = true;
    StartRoutine(ClickRoutine());
}

engine::Routine MergeHouse::ClickRoutine() {
    co_await engine::WaitForEndOfFrame();
    clickPending_ = false;
    // Checked again, because the piece may have been opened, or its building taken away, while the
    // routine waited.
    if (isUnpacked || !building) {
        co_return;
    }
    if (building->type == ChestType::puzzle) {
        Service<Screens>::Get().Open(ScreenId::Puzzle, {});
        DestroyPuzzle();
        co_return;
    }
    BoardCity().OpenChest(*building, false);
    // Tested before the flags below are set; after them OpenHouse would not be raised.
    if (!building->isUnpacked) {
        RaiseOpenHouse();
    }
    isUnpacked = true;
    building->isUnpacked = true;
    const std::int32_t level = buildingLevel();
    // A box gives its level as experience: level 3 gives 3, level 1 gives none. AddXP can raise
    // the player level and lay out the board again before it returns.
    if (level != 1 && LevelProgress::instance != nullptr) {
        LevelProgress::instance->AddXP(level);
    }
    if (building->type == ChestType::mystery || building->type == ChestType::free) {
        RecordAnalyticsEvent(
            building->type == ChestType::mystery ? "Homepage_Mystery_Click" : "Homepage_Gift_Click",
            {});
        // With the type now normal, OpenBoxAtInit opens the building at once when a piece is next
        // created for it; with the old type it would wait for a click again. The analytics name
        // has to be chosen before this.
        building->type = ChestType::normal;
        PlaySound("prize");
    } else {
        PlaySound("click_box");
    }
    if (unpackedObject != nullptr) {
        unpackedObject->SetActive(true);
    }
    if (chestObject != nullptr) {
        chestObject->SetActive(false);
    }
    if (chestOpenEffect != nullptr) {
        chestOpenEffect->SetActive(true);
        openEffectTimer_ = kChestOpenEffectSeconds;
    }
}

void MergeHouse::DestroyPuzzle() {
    // The city slot is emptied before PuzzleDestory goes out, so a handler finds it free. An index
    // of -1 means there is no slot to empty.
    const std::int32_t index = SlotIndex();
    if (index >= 0) {
        BoardCity().SetBuilding(index, nullptr);
    }
    engine::Destroy(gameObject());
    EventManager::Instance().DispatchEvent(EventDefine::PuzzleDestory, this, nullptr);
}

void MergeHouse::Update() {
    const float dt = engine::Time::Instance().deltaTime();
    // The countdowns come before production, so a popup shown in this frame does not lose this
    // frame's time. They run for closed pieces too.
    HideWhenDone(popupTimer_, dt, productionAnimation);
    HideWhenDone(mergeEffectTimer_, dt, mergeEffect);
    HideWhenDone(openEffectTimer_, dt, chestOpenEffect);
    if (!isUnpacked) {
        return;
    }
    productionClock_.Add(productionTimer, dt);
    if (!PeriodTimer::Reached(productionTimer, timeToProduceCoins)) {
        return;
    }
    productionClock_.Restart(productionTimer);
    PlaySound("coin");
    // Asked once, because each call rolls the critical chance anew; the ledger, lastProduction_
    // and the popup have to agree on the amount.
    const std::int64_t amount = GetProduction();
    lastProduction_ = amount;
    Service<CoinLedger>::Get().AddCoins(amount);
    if (productionAnimation != nullptr) {
        if (productionText != nullptr) {
            productionText->text(Service<CoinLedger>::Get().GetSuffix(amount));
        }
        productionAnimation->SetActive(true);
        popupTimer_ = kProductionPopupSeconds;
    }
}

std::int64_t MergeHouse::GetProduction() const {
    const BuildingSData* record = staticData();
    if (record == nullptr) {
        return 0;
    }
    std::int64_t amount = wumble::GetProduction(*record);
    const auto twice = [](std::int64_t v) {
        return v > std::numeric_limits<std::int64_t>::max() / 2
                   ? std::numeric_limits<std::int64_t>::max()
                   : v * 2;
    };
    if (Service<Boosts>::Get().IsDoubleCoin()) {
        amount = twice(amount);
    }
    const float crit = Service<Boosts>::Get().GetBuffbyType(2);
    // The doublings stack: a base of 5 becomes 10 with the boost and 20 if this roll succeeds too.
    // The comparison is strict, so at a chance of 0 even a roll of 0 fails.
    if (engine::Random::Instance().Value() < crit) {
        amount = twice(amount);
    }
    return amount;
}

bool MergeHouse::LevelUp() {
    if (!building || !building->Upgrade()) {
        return false;
    }
    PlayLevelUpEffect();
    // The picture changes kSpriteDelay later, while the effect is playing. LevelUpByOne and
    // LevelUpUp play no effect and so change it at once.
    SetHouse(true);
    return true;
}

bool MergeHouse::LevelUpByOne() {
    if (!building || !building->Upgrade()) {
        return false;
    }
    SetHouse(false);
    return true;
}

bool MergeHouse::LevelUpUp() {
    if (!building || !building->Upgrade()) {
        return false;
    }
    // This result is not checked: if the second step is refused, the piece keeps the first one and
    // the call still returns true.
    building->Upgrade();
    SetHouse(false);
    return true;
}

void MergeHouse::PlayLevelUpEffect() {
    if (mergeEffect != nullptr) {
        // Switching the object off and on starts the effect anew if an earlier merge is still
        // showing it.
        mergeEffect->SetActive(false);
        mergeEffect->SetActive(true);
        mergeEffectTimer_ = kMergeEffectSeconds;
    }
    if (visual == nullptr) {
        return;
    }
    engine::TweenManager& tweens = BoardTweens(gameObject());
    auto& t = visual->transform();
    // A swell killed halfway leaves its scale behind, for example 1.1, so the scale goes back to 1
    // before the new one starts.
    tweens.KillTarget(&t);
    t.localScale({1, 1});
    // "MergeAnim": a quick swell and settle.
    auto seq = tweens.CreateSequence();
    seq.Append(engine::DOScale(tweens, t, 1.25f, 0.1f).SetEase(engine::Ease::OutCubic));
    seq.Append(engine::DOScale(tweens, t, 1.0f, 0.15f).SetEase(engine::Ease::InCubic));
    seq.SetTarget(&t);
}

bool MergeHouse::IsMaxMysteryLevel() const {
    return buildingLevel() >= BoardCity().GetMaxMysteryLevel();
}

bool MergeHouse::highlighted() const {
    return wireframeImage != nullptr && wireframeImage->gameObject().activeSelf();
}

void MergeHouse::OnSpawnLevelChange(void* /*sender*/, const EventArgs* /*args*/) {
    const BuildingSData* spawn = BoardCity().GetDefaultSpawnStaticData();
    if (spawn == nullptr || !building) {
        return;
    }
    // Lifts lower pieces and never lowers one: with a spawn level of 3, a level 2 piece becomes
    // level 3 and a level 5 piece stays.
    if (buildingLevel() < spawn->level) {
        building->SetID(spawn->id);
        SetHouse(false);
    }
}

void MergeHouse::OnBeginDrag(void* /*sender*/, const BeginDragArgs* drag) {
    if (drag == nullptr || drag->house == nullptr || drag->house == this || !isUnpacked ||
        wireframeImage == nullptr) {
        return;
    }
    const MergeHouse& other = *drag->house;
    const BuildingSData* record = other.staticData();
    // The highlight marks merge partners: both pieces unpacked, both of the same level, and a
    // dragged record whose upgrade is not 0.
    if (!other.isUnpacked || record == nullptr || record->upgrade == 0 ||
        other.buildingLevel() != buildingLevel()) {
        return;
    }
    if (MergeManager* manager = MergeManager::instance;
        manager != nullptr && manager->highlightSprite != nullptr) {
        wireframeImage->sprite(*manager->highlightSprite);
    }
    wireframeImage->gameObject().SetActive(true);
    engine::TweenManager& tweens = BoardTweens(gameObject());
    auto& t = wireframeImage->transform();
    // A second BeginDrag without an end in between would otherwise stack two endless tweens. One
    // swing to 1.08 and back takes 0.8 seconds and repeats until OnEndHighlight.
    tweens.KillTarget(&t);
    engine::DOScale(tweens, t, 1.08f, 0.4f)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::InOutQuad)
        .SetTarget(&t);
}

void MergeHouse::OnEndHighlight(void* /*sender*/, const EventArgs* /*args*/) {
    if (wireframeImage == nullptr) {
        return;
    }
    auto& t = wireframeImage->transform();
    // Killed before the scale is reset, or the tween's next step would overwrite it.
    BoardTweens(gameObject()).KillTarget(&t);
    t.localScale({1, 1});
    wireframeImage->gameObject().SetActive(false);
}

}  // namespace wumble
