/*
 * Draws the daily task page and its rows from the counters and claim flags TaskManager keeps, and
 * turns a press on a row's button into a claim. Opening the page first takes the city's income
 * into the static increase, then builds the rows. The coins a row shows and the coins a claim pays
 * both use that value, so it has to be set before the rows are drawn. Closing destroys the rows,
 * and the next opening makes new ones.
 */
#include "game/tasks/task_ui.hpp"

#include "engine/scene/game_object.hpp"
#include "engine/ui/layout.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/saturating.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/services/ads.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/ui/router_manager.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

void TaskItem::SetItem(const DailyTask& task) {
    // The task is copied, but its data still points at the table row, which must outlive this
    // item.
    task_ = task;
    RefreshUI();
}

void TaskItem::RefreshUI() {
    const TaskManager* manager = TaskManager::instance;
    if (!task_ || manager == nullptr) {
        return;
    }
    const TaskSData& data = *task_->data;
    const std::int32_t current = manager->GetProgressByType(task_->type);
    if (CustomProgress* bar = progressBar.get()) {
        bar->SetMax(data.target);
        bar->SetCurrent(current);
    }
    ui::SetText(titleText, GetTitle(data));
    if (engine::Image* picture = icon.get()) {
        if (const engine::Sprite* sprite = GetIconSprite(data)) {
            picture->sprite(*sprite);
        }
    }
    const bool claimed = manager->IsTaskGotToday(data);
    if (engine::Button* button = claimButton.get()) {
        button->gameObject().SetActive(!claimed);
        // With a target of 5, a count of 4 leaves the button visible but not clickable, and 5
        // enables it.
        button->interactable(current >= data.target);
    }
    ui::SetShown(completedMark, claimed);
    // A negative reward counts as 0. A reward of 30 at an income of 200 hands 6000 to GetSuffix.
    ui::SetText(rewardText, Service<CoinLedger>::Get().GetSuffix(
                                SaturatingMul(std::max(data.reward, 0), TaskUI::increase)));
}

void TaskItem::OnClick() {
    TaskManager* manager = TaskManager::instance;
    // GetReward refuses a second claim too; checking here as well keeps the repeated click out of
    // the analytics.
    if (!task_ || manager == nullptr || manager->IsTaskGotToday(*task_->data)) {
        return;
    }
    UsageAnalytics::Record(UsageConst::Velmora_DailyTaskPage_Claim_Click, task_->data->id);
    if (manager->GetReward(*task_->data)) {
        RefreshUI();
    }
}

void TaskUI::Awake() {
    SceneInstance::Awake();
    if (engine::GameObject* frame = panel.get()) {
        panelSize_ = frame->transform().size();
    }
}

void TaskUI::OnOpenBtnClick() {
    UsageAnalytics::RecordEvent(UsageConst::Velmora_DailyTask_click);
    OnOpen();
}

void TaskUI::OnOpen() {
    if (Service<Experiments>::Get().UseNewTaskMode()) {
        (void)RouterManager::Open(kQuestScreenId);
        return;
    }
    // Over everything its screen holds, also what was added to the screen after the page.
    gameObject().SetAsLastSibling();
    ui::SetShown(page, true);
    showing_ = true;
    InitUI();
    UsageAnalytics::RecordEvent(UsageConst::Velmora_DailyTaskPage_Show);
    UsageAnalytics::AdjustRecord(UsageConst::dailytask_page_Show);
}

void TaskUI::InitUI() {
    if (engine::GameObject* frame = panel.get()) {
        // Computed from the size kept in Awake, so a height of 1000 gives 936 at every opening
        // instead of losing another 64 each time.
        frame->transform().size({panelSize_.x, panelSize_.y - kPanelHeightCut});
    }
    increase = BoardCity().GetIncrease();
    // Opening again without a close in between would otherwise leave the former rows beside the
    // new ones.
    ui::DestroyRows(rows_);
    TaskManager* manager = TaskManager::instance;
    engine::GameObject* list = content.get();
    if (manager == nullptr || list == nullptr || itemTemplate.empty()) {
        return;
    }
    // GetTasks runs the day check before the first row reads its count, so rows built on a new day
    // start from the reset counters.
    for (const DailyTask& task : manager->GetTasks()) {
        engine::GameObject* row = ui::InstantiateRow(*list, itemTemplate, task.data->id, rowHeight);
        if (row == nullptr) {
            return;
        }
        if (auto* item = row->GetComponent<TaskItem>()) {
            item->SetItem(task);
            rows_.emplace_back(item);
        }
    }
    ui::FitContentToRows(*list, rows_.size(), rowHeight, rowSpacing);
    if (engine::ScrollRect* scroll = scrollRect.get()) {
        scroll->verticalNormalizedPosition(1.0f);
    }
}

void TaskUI::OnClose() {
    ui::SetShown(page, false);
    showing_ = false;
    ui::DestroyRows(rows_);
    Service<Ads>::Get().TryShowAfterDialogClose();
}

}  // namespace wumble
