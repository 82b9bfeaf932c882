/*
 * Lights and clears the red dots on home-screen buttons in two ways. Poll calls Refresh once a
 * second, which asks the services whether something is waiting, while Update counts frame time and
 * calls Flash after a long idle stretch. The shop type uses both, so isShowIn3Second tells the
 * poll that a flash currently holds the dot. The phone entrance is apart from this:
 * UpdatePhoneRedDot clears its dots and starts a pulse.
 */
#include "game/tasks/red_dot_item.hpp"

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_manager.hpp"
#include "game/services/boosts.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "game/services/tasks.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

bool RedDotsOn() {
    return Service<Experiments>::Get().DIV_RED_DOT() != 0;
}

// Free enabled slots that hold nothing; without a board, one (no auto-merge dot).
std::int32_t FreeSlots() {
    const MergeManager* manager = MergeManager::instance;
    return manager != nullptr ? manager->GetFreeItemSlotCount() : 1;
}

bool IsPolled(RedDotItem::RedDotType type) {
    using T = RedDotItem::RedDotType;
    return type == T::task || type == T::achi || type == T::auto_merge ||
           type == T::city_shanghai || type == T::shop;
}

}  // namespace

void RedDotItem::Start() {
    if (!RedDotsOn() || !IsPolled(redDotType)) {
        return;
    }
    RedDotRoutineHost::Instance().StartRoutine(Poll(engine::WeakRef<RedDotItem>(this)));
}

engine::Routine RedDotItem::Poll(engine::WeakRef<RedDotItem> item) {
    while (RedDotItem* dot = item.get()) {
        dot->Refresh();
        co_await engine::WaitForSeconds(kPollSeconds);
    }
}

engine::Routine RedDotItem::DismissLater(engine::WeakRef<RedDotItem> item) {
    co_await engine::WaitForSeconds(kFlashSeconds);
    if (RedDotItem* dot = item.get()) {
        dot->DismissRedDot();
    }
}

void RedDotItem::Refresh() {
    switch (redDotType) {
        case RedDotType::task:
            SetDot(Service<Tasks>::Get().ShouldShowRedDot());
            break;
        case RedDotType::achi:
            SetDot(Service<Tasks>::Get().AchievementRedDot());
            break;
        case RedDotType::auto_merge:
            SetDot(!Service<Boosts>::Get().IsAutoMerge() && FreeSlots() <= 0);
            break;
        case RedDotType::city_shanghai:
            SetDot(BoardCity().shouldShowRedDot("Shanghai"));
            break;
        case RedDotType::shop:
            // A waiting shop item lights the dot at once, but a negative answer clears it only
            // outside a flash. Otherwise a flash begun at second 30 would be cut off by the next
            // poll instead of lasting until second 33.
            if (Service<Shop>::Get().shouldDisplayRedDot()) {
                SetDot(true);
            } else if (!isShowIn3Second) {
                SetDot(false);
            }
            break;
        default:
            break;
    }
}

void RedDotItem::Update() {
    if (!RedDotsOn()) {
        return;
    }
    const float dt = engine::Time::Instance().deltaTime();
    const std::int32_t discoverRebuild = BoardCity().currentCity().discoverRebuild;
    if (redDotType == RedDotType::double_income && discoverRebuild > 4) {
        if (!Service<Boosts>::Get().IsDoubleCoin()) {
            doubleIncomeClock_.Add(doubleIncomeShowTime, dt);
            // If the dot is lit when 30 seconds are reached, the clock is not restarted, so the
            // flash comes as soon as the dot is found hidden.
            if (PeriodTimer::Reached(doubleIncomeShowTime, kIdleSeconds) && !dotShown()) {
                Flash();
                doubleIncomeClock_.Restart(doubleIncomeShowTime);
            }
        } else if (!isShowIn3Second) {
            SetDot(false);
        }
    }
    if (redDotType == RedDotType::shop && discoverRebuild > 5) {
        shopClock_.Add(shopShowTime, dt);
        // A dot lit by the poll holds the flash back in the same way, since both share one dot
        // object.
        if (PeriodTimer::Reached(shopShowTime, kIdleSeconds) && !dotShown()) {
            Flash();
            shopClock_.Restart(shopShowTime);
        }
    }
}

void RedDotItem::Flash() {
    isShowIn3Second = true;
    SetDot(true);
    RedDotRoutineHost::Instance().StartRoutine(DismissLater(engine::WeakRef<RedDotItem>(this)));
}

void RedDotItem::DismissRedDot() {
    // For the shop, the next poll lights the dot again if something is still waiting.
    SetDot(false);
    isShowIn3Second = false;
}

void RedDotItem::UpdatePhoneRedDot() {
    SetDot(false);
    ui::SetShown(phoneSmallRedDot, false);
    engine::GameObject* phone = phoneSelf.get();
    engine::Runtime* runtime = this->runtime();
    if (phone == nullptr || runtime == nullptr) {
        return;
    }
    engine::RectTransform& t = phone->transform();
    // Killing the old pulse and resetting the scale lets this be called repeatedly: pulses do not
    // pile up, and the swing stays between 1 and 1.1.
    runtime->tweens().KillTarget(&t);
    t.localScale({1, 1});
    engine::DOScale(runtime->tweens(), t, 1.1f, 0.6f)
        .SetEase(engine::Ease::InOutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

bool RedDotItem::dotShown() const {
    return ui::IsShown(redDot);
}

void RedDotItem::SetDot(bool shown) {
    ui::SetShown(redDot, shown);
}

}  // namespace wumble
