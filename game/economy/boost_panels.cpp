/*
 * Shows one of a boost panel's two parts and keeps its label at the time left that BuffManager
 * reports. Open activates the object, Update rewrites the label when the second changes, and Hide
 * deactivates it again.
 */
#include "game/economy/boost_panels.hpp"

#include "engine/scene/game_object.hpp"
#include "game/core/time_utils.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"

namespace wumble {

void BoostPanel::Open(bool isCountdown) {
    if (engine::GameObject* part = countDownTimeGameObject.get()) {
        part->SetActive(isCountdown);
    }
    if (engine::GameObject* part = lastTimeGameObject.get()) {
        part->SetActive(!isCountdown);
    }
    // No remaining time is ever -1, so the next Update writes the label even when 0 is left.
    shown_ = -1;
    gameObject().SetActive(true);
}

void BoostPanel::Hide() {
    gameObject().SetActive(false);
}

void BoostPanel::Update() {
    const BuffManager* boosts = BuffManager::Instance;
    const std::int64_t left = boosts != nullptr ? boosts->SecondsLeft(kind_) : 0;
    if (left == shown_) {
        return;
    }
    shown_ = left;
    if (engine::Text* text = RemainTimeText.get()) {
        text->text(MTimeUtil::FormatTime(left));
    }
}

void FasterBox::Show(bool isCountdown, bool isFromGift) {
    const bool limited = Service<Experiments>::Get().HasCrazyModeLimit();
    // Under the limit, a first showing passes even without a gift; later ones need the count-down.
    if ((limited && hasShown && !isCountdown) || (!limited && !isFromGift)) {
        return;
    }
    hasShown = true;
    isShowCountdown = isCountdown;
    Open(isCountdown);
}

}  // namespace wumble
