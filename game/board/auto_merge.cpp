/*
 * Runs two per-frame components of the merge board: one merges equal pairs while a timed boost is
 * active and handles the dialog that grants the boost, the other points a finger at something to
 * do when the player is idle. Both find pairs through BoardCity() and ask the Boosts service
 * whether auto-merging is on, so a hint does not start while it is. In AutoMerge, button taps only
 * add boost time; Update later sees the boost and lets MergeStep change the board. In AFKTips,
 * Update either waits, picks a hint or animates the running one.
 */
#include "game/board/auto_merge.hpp"

#include <string>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/count_down_timer.hpp"
#include "game/core/event_define.hpp"
#include "game/services/ads.hpp"
#include "game/services/boosts.hpp"
#include "game/services/notices.hpp"
#include "game/services/records.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"

namespace wumble {

namespace {

std::string DiscoverRebuild() {
    return std::to_string(BoardCity().currentCity().discoverRebuild);
}

// False for an object that no longer exists, and also for one that is itself active but sits under
// an inactive parent.
bool Visible(const engine::WeakObject& object) {
    const engine::GameObject* o = object.get();
    return o != nullptr && o->activeInHierarchy();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AutoMerge

void AutoMerge::Awake() {
    instance = this;
    cityChange_ = EventManager::Instance().Connect(
        EventDefine::CityChange, EventHandler::Bind<&AutoMerge::OnCityChange>(*this));
}

void AutoMerge::Start() {
    isEnableAutoMerge = true;
    (void)freeMergeCountDownTimer();
}

void AutoMerge::OnDestroy() {
    // The handler is bound to this object, so the connection is given up before the object goes.
    cityChange_ = {};
    // A later AutoMerge may already have put itself here in Awake; its pointer must survive the
    // end of this one.
    if (instance == this) {
        instance = nullptr;
    }
}

CountDownTimer& AutoMerge::freeMergeCountDownTimer() {
    return CountDownTimerManager::Instance().GetCountDownTimer(RegisterTimer::FreeMergeCooldown,
                                                               mergeFreeCooldown);
}

bool AutoMerge::BoardBusy() {
    const MergeManager* manager = MergeManager::instance;
    // No manager counts as busy, which keeps Update from merging while there is no board.
    if (manager == nullptr) {
        return true;
    }
    if (manager->IsHouseSwapingOrMoving() || DragHandler::itemBeingDragged) {
        return true;
    }
    // A child of the drag layer blocks merging even when no item is flagged as dragged.
    if (const engine::GameObject* layer = manager->dragParent.get();
        layer != nullptr && layer->childCount() > 0) {
        return true;
    }
    for (const ItemSlot* slot : manager->itemSlots) {
        if (slot != nullptr && slot->IsMoving()) {
            return true;
        }
    }
    return false;
}

void AutoMerge::Update() {
    const float dt = engine::Time::Instance().deltaTime();
    autoMergeTimer += dt;
    autoMergeBubbleTimer += dt;
    if (Visible(autoMergeDialog)) {
        ShowFreeCooldown();
    }
    // Counts up to the next attempt; exactly 0.3 seconds is not yet enough.
    if (autoMergeTimer <= kStepSeconds) {
        return;
    }
    // With the boost off or the mystery panel showing, control falls through to the reset below,
    // so the next check comes a full step later and not on the next frame.
    if (Service<Boosts>::Get().IsAutoMerge() && !Visible(mysteryUIPanel)) {
        // The timer keeps running, so the attempt repeats on the next frame.
        if (Service<Tutorial>::Get().isInTutorial() || BoardBusy()) {
            return;
        }
        MergeStep();
    }
    // Reset to zero instead of subtracting the step, so a long frame leads to one merge and not to
    // several in a row.
    autoMergeTimer = 0.0f;
}

// Raises the piece in the first slot and removes the one in the second. The city record is brought
// up to date before the event goes out, so listeners that read the city see the finished merge.
void AutoMerge::MergeStep() {
    HouseSpawner* spawner = HouseSpawner::instance;
    if (spawner != nullptr) {
        spawner->CheckGridState();
    }
    CityManager& city = BoardCity();
    const auto [a, b] = city.FindSameTwoBuildingIndex();
    // A second index of -1 means that no equal pair exists; the slot lookups are then skipped and
    // the null checks below end the step.
    ItemSlot* slotA = b != -1 ? FindItemSlot(a) : nullptr;
    ItemSlot* slotB = b != -1 ? FindItemSlot(b) : nullptr;
    MergeHouse* pieceA = slotA != nullptr ? slotA->item() : nullptr;
    MergeHouse* pieceB = slotB != nullptr ? slotB->item() : nullptr;
    // LevelUp changes the piece, so it stands last: the short-circuit keeps it from running unless
    // both pieces were found. If it refuses, nothing has been removed yet.
    if (pieceA == nullptr || pieceB == nullptr || !pieceA->LevelUp()) {
        return;
    }
    // Read after LevelUp. The XP below is one less than this value, so a reading of 5 gives 4.
    const std::int32_t level = pieceA->buildingLevel();
    PlaySound("prize");
    RecordAnalyticsEvent("Homepage_Merge_Click", {{"value", std::to_string(level)}});
    if (LevelProgress::instance != nullptr) {
        LevelProgress::instance->AddXP(level - 1);
    }
    // The slot is emptied in the city before the object is destroyed, so the pair search cannot
    // return the removed piece again.
    city.SetBuilding(b, nullptr);
    engine::GameObject& gone = pieceB->gameObject();
    // Tweens on the piece's transform are stopped first; otherwise one could go on working on a
    // destroyed object.
    BoardTweens(gone).KillTarget(&gone.transform());
    engine::Destroy(gone);
    bool isNew = false;
    if (const BuildingSData* record = pieceA->staticData()) {
        isNew = city.BuildingLevelUp(*record, level);
    }
    city.Merge(level);
    // The arguments live on this stack frame, so a listener must not keep the pointer after its
    // call.
    MergeHouseArg args;
    args.house = pieceA;
    args.isDiscoverRebuild = isNew;
    EventManager::Instance().DispatchEvent(EventDefine::MergeHouse, this, &args);
    if (spawner != nullptr) {
        spawner->CheckGridState();
    }
}

void AutoMerge::ShowFreeCooldown() {
    const CountDownTimer& cooldown = freeMergeCountDownTimer();
    const bool ready = cooldown.isFinish();
    // Whole seconds serve as the change key: 12.9 and 12.1 both give 12, so button and label are
    // touched once per second and not on every frame. Ready maps to -1, apart from any running
    // count.
    const std::int64_t seconds = ready ? -1 : static_cast<std::int64_t>(cooldown.seconds());
    if (seconds == freeShown_) {
        return;
    }
    freeShown_ = seconds;
    if (engine::Button* free = btn_autoMergeFree.get()) {
        free->interactable(ready);
    }
    if (engine::Text* text = text_freeMergeCooldown.get()) {
        text->gameObject().SetActive(!ready);
        if (!ready) {
            text->text(cooldown.formatStr());
        }
    }
}

void AutoMerge::OnButtonClick() {
    RecordAnalyticsEvent("Velmora_AutoMerge_Icon_Click");
    ShowDialog();
}

void AutoMerge::ShowDialog() {
    RecordAnalyticsEvent("Velmora_AutoMerge_Dialog_Show", {{"value", DiscoverRebuild()}});
    if (engine::GameObject* dialog = autoMergeDialog.get()) {
        dialog->SetActive(true);
    }
    // Neither -1 nor a number of seconds, so the next call cannot return early and sets button and
    // label afresh. They may be stale, since Update refreshes them only while the dialog is
    // visible.
    freeShown_ = -2;
    ShowFreeCooldown();
    CancelBubble();
}

void AutoMerge::OnConfirmFreeBtnClicked() {
    // The button is disabled while the cooldown runs; a tap that still arrives changes nothing.
    if (!freeMergeCountDownTimer().isFinish()) {
        return;
    }
    RecordAnalyticsEvent("Velmora_AutoMerge_Dialog_Start_Click", {{"value", DiscoverRebuild()}});
    RewardFree();
    // 20 + 180 = 200 seconds from now: the cooldown also spans the free boost just granted,
    // leaving 180 seconds after those 20.
    freeMergeCountDownTimer().reset(mergeRewardFree + mergeFreeCooldown);
    CloseDialog();
}

void AutoMerge::OnConfirmBtnClicked() {
    RecordAnalyticsEvent("Velmora_AutoMerge_Dialog_Start_Click", {{"value", DiscoverRebuild()}});
    // The video may end after this component is gone, so the callbacks hold a weak reference and
    // not a bare this.
    engine::WeakRef<AutoMerge> self(this);
    Service<Ads>::Get().ShowRewardedAD(
        kPlacement,
        [self] {
            if (AutoMerge* merge = self.get()) {
                merge->Reward();
                merge->CloseDialog();
            } else {
                // The player has earned the reward even if the component is gone, so the time goes
                // straight to the boost service; there is no dialog left to close.
                Service<Boosts>::Get().AddAutoMergeTime(mergeRewardVideo);
            }
        },
        [self] {
            Service<Notices>::Get().ShowNotice(
                "Umm...", "Sorry, the video is not ready, please try again later.");
            if (AutoMerge* merge = self.get()) {
                merge->CloseDialog();
            }
        });
}

void AutoMerge::OnCloseBtnClicked() {
    CloseDialog();
    RecordAnalyticsEvent("Velmora_AutoMerge_Dialog_Close_Click");
}

void AutoMerge::CloseDialog() {
    if (engine::GameObject* dialog = autoMergeDialog.get()) {
        dialog->SetActive(false);
    }
}

void AutoMerge::CancelBubble() {
    if (engine::GameObject* bubble = autoMergeBubble.get(); bubble != nullptr) {
        bubble->SetActive(false);
    }
}

void AutoMerge::RewardFree() {
    currentMergeReward = mergeRewardFree;
    Service<Boosts>::Get().AddAutoMergeTime(mergeRewardFree);
}

void AutoMerge::Reward() {
    currentMergeReward = mergeRewardVideo;
    Service<Boosts>::Get().AddAutoMergeTime(mergeRewardVideo);
}

void AutoMerge::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    CancelBubble();
}

// ---------------------------------------------------------------------------------------------
// AFKTips

void AFKTips::Start() {
    lastTime = static_cast<float>(engine::Time::Instance().time());
    HideFingers();
}

// Leaves lastTime and shouldTips alone; callers that want a new idle period set them themselves.
void AFKTips::HideFingers() {
    hint_ = Hint::None;
    for (engine::GameObject* finger : {cameraFinger.get(), overlayFinger.get()}) {
        if (finger != nullptr) {
            finger->SetActive(false);
        }
    }
}

// Restarts the idle clock from the end of the hint, so the next one is at least five seconds away.
// It also serves hints that could not start, which keeps them from being retried on every frame.
void AFKTips::HintEnded() {
    HideFingers();
    lastTime = static_cast<float>(engine::Time::Instance().time());
    shouldTips = true;
}

// The order of the checks matters: a held pointer beats a running hint, and a running hint beats
// the search for a new one.
void AFKTips::Update() {
    const float now = static_cast<float>(engine::Time::Instance().time());
    const engine::Runtime* runtime = engine::Runtime::Current();
    if (runtime != nullptr && runtime->input().pointer.held) {
        // Renewed on every held frame, so the idle time counts from the release and not from the
        // first contact.
        lastTime = now;
        if (hint_ != Hint::None) {
            HideFingers();
        }
        shouldTips = true;
        return;
    }
    if (hint_ != Hint::None) {
        Animate(engine::Time::Instance().deltaTime());
        return;
    }
    if (!shouldTips || now <= lastTime + kIdleSeconds || Service<Boosts>::Get().IsAutoMerge()) {
        return;
    }
    // Taken down while a hint is chosen and shown; HintEnded, a touch or the retry below puts it
    // back.
    shouldTips = false;
    const HouseSpawner* spawner = HouseSpawner::instance;
    const bool full = spawner != nullptr && spawner->GetGridFull();
    // With a free slot, a draw of 0.3 gives the tap hint, while 0.7 tries a pair first and falls
    // back to the tap hint. A full board never gets the tap hint.
    if (engine::Random::Instance().Value() < 0.5f && !full) {
        TapHint();
        return;
    }
    const auto [a, b] = BoardCity().FindSameTwoBuildingIndex();
    if (b != -1 && FindItemSlot(a) != nullptr && FindItemSlot(b) != nullptr) {
        MergeHint(a, b);
    } else if (full) {
        shouldTips = true;
        lastTime = now;
    } else {
        TapHint();
    }
}

void AFKTips::TapHint() {
    engine::GameObject* finger = overlayFinger.get();
    const engine::GameObject* box = boxPosition.get();
    // Checked before the event is recorded, so only hints that are really shown are counted.
    if (finger == nullptr || box == nullptr) {
        HintEnded();
        return;
    }
    RecordAnalytics("Velmora_Homepage_AFK_Show");
    hint_ = Hint::Tap;
    hintTime_ = 0.0f;
    finger->SetActive(true);
    finger->transform().worldPosition(box->transform().WorldCenter());
    finger->transform().localScale({1, 1});
}

// Both indices must have a slot, as they are dereferenced unchecked below; Update makes sure of
// that before calling.
void AFKTips::MergeHint(std::int32_t from, std::int32_t to) {
    engine::GameObject* finger = cameraFinger.get();
    if (finger == nullptr) {
        HintEnded();
        return;
    }
    RecordAnalytics("Velmora_Homepage_AFK_Show");
    hint_ = Hint::Merge;
    hintTime_ = 0.0f;
    from_ = FindItemSlot(from)->transform().WorldCenter();
    to_ = FindItemSlot(to)->transform().WorldCenter();
    finger->SetActive(true);
    finger->transform().worldPosition(from_);
}

void AFKTips::Animate(float dt) {
    hintTime_ += dt;
    if (hint_ == Hint::Tap) {
        engine::GameObject* finger = overlayFinger.get();
        // 0.3 * 10 = 3 seconds. The even number of half-cycles lets the pulse end near its normal
        // scale.
        const float total = kPulseSeconds * static_cast<float>(kPulseHalfCycles);
        if (finger == nullptr || hintTime_ >= total) {
            HintEnded();
            return;
        }
        // Up to the pulse's scale in one half-cycle, back in the next.
        const float half = hintTime_ / kPulseSeconds;
        // Even half-cycles grow and odd ones shrink. At 0.45 seconds half is 1.5, so index is 1,
        // part 0.5 and rise 0.5, which gives a scale of 1.05.
        const auto index = static_cast<int>(half);
        const float part = half - static_cast<float>(index);
        const float rise = index % 2 == 0 ? part : 1.0f - part;
        const float scale = 1.0f + (kPulseScale - 1.0f) * rise;
        finger->transform().localScale({scale, scale});
        return;
    }
    engine::GameObject* finger = cameraFinger.get();
    const float total = kMoveSeconds * static_cast<float>(kMoveRounds);
    if (finger == nullptr || hintTime_ >= total) {
        HintEnded();
        return;
    }
    // Each round starts again at the first piece.
    const float round = hintTime_ / kMoveSeconds;
    // The fraction of the current round: at 2.25 seconds it is 0.25, a quarter of the way from the
    // first piece to the second.
    const float part = round - static_cast<float>(static_cast<int>(round));
    finger->transform().worldPosition(
        {from_.x + (to_.x - from_.x) * part, from_.y + (to_.y - from_.y) * part});
}

}  // namespace wumble
