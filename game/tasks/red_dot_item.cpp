#include "game/tasks/red_dot_item.hpp"

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/tasks/tasks_seams.hpp"

namespace wumble {

namespace {

bool RedDotsOn() {
    return TasksSeams::Instance().ABTestHelper.DIV_RED_DOT() != 0;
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
    TasksSeams& seams = TasksSeams::Instance();
    switch (redDotType) {
        case RedDotType::task:
            SetDot(seams.TaskManager.ShouldShowRedDot());
            break;
        case RedDotType::achi:
            SetDot(seams.AchievementManager.shouldDisplayRedDot());
            break;
        case RedDotType::auto_merge:
            SetDot(!seams.BuffManager.IsAutoMerge() &&
                   seams.MergeManager.GetFreeItemSlotCount() <= 0);
            break;
        case RedDotType::city_shanghai:
            SetDot(seams.CityManager.shouldShowRedDot("Shanghai"));
            break;
        case RedDotType::shop:
            if (seams.ShopManager.shouldDisplayRedDot()) {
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
    TasksSeams& seams = TasksSeams::Instance();
    const float dt = engine::Time::Instance().deltaTime();
    if (redDotType == RedDotType::double_income && seams.CityManager.discoverRebuild() > 4) {
        if (!seams.DoubleIncome.IsDoubleCoin()) {
            doubleIncomeClock_.Add(doubleIncomeShowTime, dt);
            if (PeriodTimer::Reached(doubleIncomeShowTime, kIdleSeconds) && !dotShown()) {
                Flash();
                doubleIncomeClock_.Restart(doubleIncomeShowTime);
            }
        } else if (!isShowIn3Second) {
            SetDot(false);
        }
    }
    if (redDotType == RedDotType::shop && seams.CityManager.discoverRebuild() > 5) {
        shopClock_.Add(shopShowTime, dt);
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
    SetDot(false);
    isShowIn3Second = false;
}

void RedDotItem::UpdatePhoneRedDot() {
    SetDot(false);
    if (engine::GameObject* small = phoneSmallRedDot.get()) {
        small->SetActive(false);
    }
    engine::GameObject* phone = phoneSelf.get();
    engine::Runtime* runtime = this->runtime();
    if (phone == nullptr || runtime == nullptr) {
        return;
    }
    engine::RectTransform& t = phone->transform();
    runtime->tweens().KillTarget(&t);
    t.localScale({1, 1});
    engine::DOScale(runtime->tweens(), t, 1.1f, 0.6f)
        .SetEase(engine::Ease::InOutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

bool RedDotItem::dotShown() const {
    const engine::GameObject* dot = redDot.get();
    return dot != nullptr && dot->activeSelf();
}

void RedDotItem::SetDot(bool shown) {
    if (engine::GameObject* dot = redDot.get()) {
        dot->SetActive(shown);
    }
}

}  // namespace wumble
