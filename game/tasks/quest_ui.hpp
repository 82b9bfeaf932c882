#pragma once

#include <cstdint>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/scene_instance.hpp"

namespace wumble {

// The quest panel (QuestUI): the current quest's title, progress and coin reward; a finished
// quest shows its claim button (`claimBtn`, which finishes it once), the finished mark and
// border 1, an unfinished one the current mark and border 0. The triple-reward button
// (`threeBtn`) stays hidden. The first panel created is QuestUI::instance; it is hidden at
// creation. Named QuestUI.
class QuestUI : public SceneInstance<QuestUI> {
  public:
    // The coin base of the quests' rewards: the city's income per second when the panel last
    // opened (0 before).
    static inline std::int64_t increase = 0;

    engine::WeakObject panel;
    engine::WeakRef<engine::Text> text;        // the title with the target
    engine::WeakRef<engine::Text> rewardText;  // the coins, in the short notation
    engine::WeakRef<engine::Image> progressFill;
    engine::WeakRef<engine::Text> progressText;  // "progress/target"
    engine::WeakObject claimBtn;
    engine::WeakObject threeBtn;
    engine::WeakObject finishedMark;
    engine::WeakObject currentMark;
    engine::WeakObject border0;
    engine::WeakObject border1;

    void Awake() override;

    // Shows the panel, takes the city's income as the coin base, updates.
    void OnOpen();
    // Without a current quest the panel closes; otherwise draws it.
    void UpdateUI();
    // Finished: finishes the quest once (single reward) and closes; otherwise closes.
    void OnClickNormalBtn();
    // Finishes the quest with the triple reward and closes (nothing in the game calls it).
    void OnGetThreeReward();
    // Finished: records "Velmora_Doublecoinspop_DoubleAd_Click" and nothing else; otherwise
    // closes.
    void OnClickThreeBtn();
    // Hides the panel.
    void Close();

    [[nodiscard]] bool isOpen() const;
};

// The home screen's tip area (QuestTipUI): an achievement tip (`achiPanel`) that pops up while an
// achievement can be claimed and a quest tip (`questPanel`) that pops up while the current quest
// is finished. Tapping the achievement tip claims the first claimable achievement of the current
// list, paying what the achievement page would pay on the city's income at that moment, and hides
// the tip when the claim succeeds; tapping the quest tip opens the quest panel.
//
// The tips only run for players in the new task mode: one second after creation, and then once a
// second, the area asks the experiment; on the first yes it starts the tip loop (every 0.5
// seconds: the achievement tip, then the quest tip, each changed only when its state changed);
// after the sixth no it stops asking. A tip that shows comes to the front and plays its pop-up:
// it slides up from 1000 units below in 0.6 seconds while its border and icon fade in, then its
// icon spins three turns in 0.5 seconds and, 1.2 seconds later, blinks six times at 0.6 seconds a
// fade, with pauses of 1.2 to 4.2 seconds between the spins and blinks. A tip that hides stops
// its animation. Named QuestTipUI.
class QuestTipUI : public engine::Component {
  public:
    static constexpr float kFirstAskSeconds = 1.0f;
    static constexpr float kAskSeconds = 1.0f;
    static constexpr int kAsks = 6;
    static constexpr float kLoopSeconds = 0.5f;
    static constexpr float kSlideFrom = -1000.0f;
    static constexpr float kSlideSeconds = 0.6f;
    static constexpr float kSpinSeconds = 0.5f;
    static constexpr int kSpinTurns = 3;
    static constexpr float kBlinkDelaySeconds = 1.2f;
    static constexpr int kBlinks = 6;
    static constexpr float kBlinkFadeSeconds = 0.6f;
    static constexpr float kPauseMinSeconds = 1.2f;
    static constexpr float kPauseMaxSeconds = 4.2f;

    engine::WeakObject achiPanel;
    engine::WeakRef<engine::Image> achiBorder;
    engine::WeakRef<engine::Image> achiIcon;
    engine::WeakObject questPanel;
    engine::WeakRef<engine::Image> questBorder;
    engine::WeakRef<engine::Image> questIcon;

    void Start() override;
    void OnDestroy() override;

    // The achievement tip's tap.
    void OnAchiPanelClick();
    // The quest tip's tap: opens the quest panel.
    void OnQuestPanelClick();

    // Whether the tip loop runs (the experiment answered yes).
    [[nodiscard]] bool looping() const { return looping_; }
    [[nodiscard]] bool asking() const { return asking_; }

  private:
    struct Tip {
        engine::WeakObject* panel;
        engine::WeakRef<engine::Image>* border;
        engine::WeakRef<engine::Image>* icon;
        engine::RoutineHandle animation;
        bool shown = false;
    };

    static engine::Routine AskExperiment(engine::WeakRef<QuestTipUI> area);
    static engine::Routine PanelLoop(engine::WeakRef<QuestTipUI> area);
    static engine::Routine Animate(engine::WeakRef<QuestTipUI> area, Tip* tip);
    void SetTip(Tip& tip, bool shown);
    void StopAnimation(Tip& tip);

    Tip achiTip_{&achiPanel, &achiBorder, &achiIcon, {}, false};
    Tip questTip_{&questPanel, &questBorder, &questIcon, {}, false};
    bool looping_ = false;
    bool asking_ = false;
};

}  // namespace wumble
