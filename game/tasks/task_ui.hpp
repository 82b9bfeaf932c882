#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/scene_instance.hpp"
#include "game/data/static_data.hpp"
#include "game/tasks/task_manager.hpp"
#include "game/ui/ui_components.hpp"

namespace wumble {

// One row of the daily task page: the task's translated title with its target, its icon, the
// coins it pays, its progress bar (today's count of its type against its target), and either the
// claim button (clickable once the count reaches the target) or, once claimed today, the
// completed mark. Named TaskItem_<task id>.
class TaskItem : public engine::Component {
  public:
    engine::WeakRef<engine::Text> titleText;
    engine::WeakRef<engine::Text> rewardText;
    engine::WeakRef<engine::Image> icon;
    engine::WeakRef<engine::Button> claimButton;  // its handler is OnClick
    engine::WeakObject completedMark;
    engine::WeakRef<CustomProgress> progressBar;

    // Keeps the task and refreshes.
    void SetItem(const DailyTask& task);
    // Draws the row from the task, today's count and the page's reward base.
    void RefreshUI();
    // Nothing without a task or when it was claimed today. Otherwise records the claim click
    // ("Velmora_DailyTaskPage_Claim_Click" with the task id), claims and, when the claim went
    // through, refreshes.
    void OnClick();

    [[nodiscard]] const DailyTask* task() const { return task_ ? &*task_ : nullptr; }

  private:
    std::optional<DailyTask> task_;
};

// The daily task page: a list of TaskItem rows, one per task of the list, built each time the
// page opens and destroyed when it closes. Opened by the task button and by the router's
// "TaskUI". The latest page made is TaskUI::instance. Named TaskUI.
class TaskUI : public SceneInstance<TaskUI> {
  public:
    // The reward base of every claim: the city's income per second when the page was last
    // built; 0 before it was first built.
    static inline std::int64_t increase = 0;
    // How much shorter than at its creation the panel is while the page is open.
    static constexpr float kPanelHeightCut = 64.0f;
    // The router's id of the quest page, opened instead while UseNewTaskMode is on.
    static constexpr std::string_view kQuestScreenId = "QuestUI";

    engine::WeakObject page;     // the whole page, shown while open
    engine::WeakObject panel;    // the frame within it
    engine::WeakObject content;  // the rows' parent in the scrolling list
    engine::WeakRef<engine::ScrollRect> scrollRect;
    std::string itemTemplate;  // the row template
    float rowHeight = 150.0f;
    float rowSpacing = 10.0f;

    void Awake() override;

    // Records "Velmora_DailyTask_click", then OnOpen.
    void OnOpenBtnClick();
    // With UseNewTaskMode, the quest page instead. Otherwise shows the page, builds it (InitUI)
    // and records "Velmora_DailyTaskPage_Show" and the page's attribution event.
    void OnOpen();
    // Sets the panel to its size at creation less kPanelHeightCut in height, takes the city's
    // income as the reward base and makes one row per task of TaskManager::GetTasks, in order.
    void InitUI();
    // Hides the page, destroys the rows and lets the interstitial pacing try an ad.
    void OnClose();

    [[nodiscard]] bool isShowing() const { return showing_; }
    [[nodiscard]] const std::vector<engine::WeakRef<TaskItem>>& rows() const { return rows_; }

  private:
    std::vector<engine::WeakRef<TaskItem>> rows_;
    engine::Vec2 panelSize_{};
    bool showing_ = false;
};

}  // namespace wumble
