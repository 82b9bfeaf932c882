/*
 * Draws the current quest in a panel and pops up two tips when a quest or an achievement can be
 * claimed. The panel keeps no quest of its own: drawing and button handlers ask QuestManager again
 * each time. For the tips, Start launches AskExperiment, which on a yes hands over to PanelLoop;
 * that loop polls the managers, and SetTip turns a changed answer into showing or hiding a panel
 * and starting or stopping Animate. The routines are static and take weak references, because the
 * component may be gone when a wait ends.
 */
#include "game/tasks/quest_ui.hpp"

#include <string>

#include "engine/core/random.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/board/city_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/tasks/achievement_manager.hpp"
#include "game/tasks/quest_manager.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

// The title as a format text with the target as {0} (the titles are shown untranslated).
std::string QuestTitle(const QuestSData& quest) {
    std::string title = quest.title;
    const std::string target = std::to_string(quest.target);
    // The search resumes behind the inserted number, so replaced text is not scanned again. With
    // target 20, "Merge {0} of {0}" becomes "Merge 20 of 20"; the 3 below is the length of "{0}".
    for (std::size_t at = title.find("{0}"); at != std::string::npos;
         at = title.find("{0}", at + target.size())) {
        title.replace(at, 3, target);
    }
    return title;
}

}  // namespace

void QuestUI::Awake() {
    // A later panel leaves the first one registered, but still hides itself.
    if (instance == nullptr) {
        instance = this;
    }
    ui::SetShown(panel, false);
}

bool QuestUI::isOpen() const {
    return ui::IsShown(panel);
}

void QuestUI::OnOpen() {
    gameObject().SetAsLastSibling();
    ui::SetShown(panel, true);
    // Taken before UpdateUI, because the reward drawn there is based on this income.
    increase = BoardCity().GetIncrease();
    UpdateUI();
}

void QuestUI::UpdateUI() {
    QuestManager& quests = QuestManager::Instance();
    const QuestSData* quest = quests.CurrentAcceptQuest();
    // OnOpen has already shown the panel at this point, so opening without a current quest shows
    // and hides it within one call.
    if (quest == nullptr) {
        Close();
        return;
    }
    const std::int32_t progress = QuestManager::CurrentPercent();
    ui::ShowProgress(progressFill, progressText, progress, quest->target);
    ui::SetText(text, QuestTitle(*quest));
    ui::SetText(rewardText,
                Service<CoinLedger>::Get().GetSuffix(QuestManager::GetQuestReward(*quest)));
    const bool finished = quests.CheckQuestCanFinish(quest);
    ui::SetShown(claimBtn, finished);
    ui::SetShown(finishedMark, finished);
    ui::SetShown(border1, finished);
    ui::SetShown(currentMark, !finished);
    ui::SetShown(border0, !finished);
    ui::SetShown(threeBtn, false);
}

void QuestUI::OnClickNormalBtn() {
    QuestManager& quests = QuestManager::Instance();
    if (quests.CheckQuestCanFinish(quests.CurrentAcceptQuest())) {
        quests.FinishQuest(quests.CurrentAcceptQuest(), 1);
    }
    Close();
}

void QuestUI::OnGetThreeReward() {
    QuestManager& quests = QuestManager::Instance();
    quests.FinishQuest(quests.CurrentAcceptQuest(), 3);
    Close();
}

void QuestUI::OnClickThreeBtn() {
    QuestManager& quests = QuestManager::Instance();
    if (quests.CheckQuestCanFinish(quests.CurrentAcceptQuest())) {
        UsageAnalytics::RecordEvent(UsageConst::Velmora_Doublecoinspop_DoubleAd_Click);
        return;
    }
    Close();
}

void QuestUI::Close() {
    ui::SetShown(panel, false);
}

void QuestTipUI::Start() {
    ui::SetShown(achiPanel, false);
    ui::SetShown(questPanel, false);
    // Set before the routine's first wait, so asking() is already true during the first second.
    asking_ = true;
    StartRoutine(AskExperiment(engine::WeakRef<QuestTipUI>(this)));
}

void QuestTipUI::OnDestroy() {
    StopAnimation(achiTip_);
    StopAnimation(questTip_);
}

engine::Routine QuestTipUI::AskExperiment(engine::WeakRef<QuestTipUI> area) {
    co_await engine::WaitForSeconds(kFirstAskSeconds);
    // The asks fall at about seconds 1, 2, 3, 4, 5 and 6. The counter is raised before the wait is
    // chosen, so no wait follows the sixth no and asking_ clears at once.
    for (int no = 0; no < kAsks;) {
        QuestTipUI* tip = area.get();
        if (tip == nullptr) {
            co_return;
        }
        if (Service<Experiments>::Get().UseNewTaskMode()) {
            tip->asking_ = false;
            tip->looping_ = true;
            tip->StartRoutine(PanelLoop(area));
            co_return;
        }
        if (++no < kAsks) {
            co_await engine::WaitForSeconds(kAskSeconds);
        }
    }
    if (QuestTipUI* tip = area.get()) {
        tip->asking_ = false;
    }
}

engine::Routine QuestTipUI::PanelLoop(engine::WeakRef<QuestTipUI> area) {
    // The reference is resolved again after each wait, which ends the loop once the component is
    // destroyed.
    while (QuestTipUI* tip = area.get()) {
        tip->SetTip(tip->achiTip_, AchievementManager::Instance().shouldDisplayRedDot());
        tip->SetTip(tip->questTip_, QuestManager::Instance().ShouldShowRedDot());
        co_await engine::WaitForSeconds(kLoopSeconds);
    }
}

void QuestTipUI::SetTip(Tip& tip, bool shown) {
    // PanelLoop calls this every half second; without this return a visible tip would restart its
    // slide on each pass.
    if (tip.shown == shown) {
        return;
    }
    tip.shown = shown;
    // Runs for showing as well as hiding, so a new pop-up starts from a reset pose and two
    // animations never drive one tip.
    StopAnimation(tip);
    engine::GameObject* panel = tip.panel->get();
    if (panel == nullptr) {
        return;
    }
    panel->SetActive(shown);
    if (shown) {
        panel->SetAsLastSibling();
        // The routine gets a plain pointer to a Tip that lives inside this component, which is why
        // OnDestroy stops both animations.
        tip.animation = StartRoutine(Animate(engine::WeakRef<QuestTipUI>(this), &tip));
    }
}

void QuestTipUI::StopAnimation(Tip& tip) {
    if (tip.animation) {
        StopRoutine(tip.animation);
        tip.animation = {};
    }
    engine::Runtime* frames = runtime();
    engine::GameObject* panel = tip.panel->get();
    if (frames == nullptr || panel == nullptr) {
        return;
    }
    engine::TweenManager& tweens = frames->tweens();
    // Stopping the routine does not end tweens it has started, so they are killed here, before the
    // resting values are written; a live tween would overwrite those values on its next step.
    tweens.KillTarget(&panel->transform());
    panel->transform().anchoredPosition({0, 0});
    for (engine::WeakRef<engine::Image>* part : {tip.border, tip.icon}) {
        if (engine::Image* image = part->get()) {
            // The fade is tied to the image's tween target and the spin to its transform, so both
            // are killed.
            tweens.KillTarget(engine::TweenTargetOf(*image));
            tweens.KillTarget(&image->transform());
            image->alpha(1.0f);
            image->transform().rotation(0.0f);
        }
    }
}

engine::Routine QuestTipUI::Animate(engine::WeakRef<QuestTipUI> area, Tip* tip) {
    QuestTipUI* self = area.get();
    engine::Runtime* frames = self != nullptr ? self->runtime() : nullptr;
    engine::GameObject* panel = tip->panel->get();
    if (frames == nullptr || panel == nullptr) {
        co_return;
    }
    engine::TweenManager& tweens = frames->tweens();
    // The tip rests at its place in the area; it comes up from below it.
    panel->transform().anchoredPosition({0, kSlideFrom});
    engine::DOAnchorPos(tweens, panel->transform(), {0, 0}, kSlideSeconds);
    for (engine::WeakRef<engine::Image>* part : {tip->border, tip->icon}) {
        if (engine::Image* image = part->get()) {
            // Border and icon start invisible and fade in over the same 0.6 seconds as the slide.
            image->alpha(0.0f);
            engine::DOFade(tweens, *image, 1.0f, kSlideSeconds);
        }
    }
    co_await engine::WaitForSeconds(kSlideSeconds);
    engine::Random& random = engine::Random::Instance();
    while (area.get() != nullptr) {
        if (engine::Image* icon = tip->icon->get()) {
            // Turning back to 0 gives each pass the same spin, 360 * 3 = 1080 degrees in 0.5
            // seconds.
            icon->transform().rotation(0.0f);
            engine::DORotate(tweens, icon->transform(), 360.0f * kSpinTurns, kSpinSeconds);
        }
        co_await engine::WaitForSeconds(kSpinSeconds);
        // Together with the fixed delay below, the blink begins 2.4 to 5.4 seconds after the spin
        // ends.
        co_await engine::WaitForSeconds(random.Range(kPauseMinSeconds, kPauseMaxSeconds));
        co_await engine::WaitForSeconds(kBlinkDelaySeconds);
        if (engine::Image* icon = tip->icon->get()) {
            // A blink is a fade out and back in.
            engine::DOFade(tweens, *icon, 0.0f, kBlinkFadeSeconds)
                .SetLoops(kBlinks * 2, engine::LoopType::Yoyo);
        }
        // Six blinks are 12 fades of 0.6 seconds, so this waits 7.2 seconds. The even number of
        // fades leaves the icon visible for the next spin.
        co_await engine::WaitForSeconds(kBlinkFadeSeconds * kBlinks * 2);
        co_await engine::WaitForSeconds(random.Range(kPauseMinSeconds, kPauseMaxSeconds));
    }
}

void QuestTipUI::OnAchiPanelClick() {
    AchievementManager& achievements = AchievementManager::Instance();
    for (Achievement& card : achievements.GetCurrentAchiList()) {
        if (!AchievementManager::IsClaimable(card)) {
            continue;
        }
        // One tap tries one achievement: the loop ends after the first claimable card, whether or
        // not the claim succeeds. If another is still claimable, PanelLoop finds it within half a
        // second and the tip slides in again.
        if (achievements.AchievementGet(card, BoardCity().GetIncrease())) {
            SetTip(achiTip_, false);
        }
        return;
    }
}

void QuestTipUI::OnQuestPanelClick() {
    if (QuestUI* quest = QuestUI::instance) {
        quest->OnOpen();
    }
}

}  // namespace wumble
