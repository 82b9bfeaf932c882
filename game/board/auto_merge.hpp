#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

class CountDownTimer;

// Auto-merge: while the boost runs, the board merges its lowest equal pair by itself, at most
// once per 0.3 seconds, into the lower slot. No step starts during the tutorial, while the
// mystery dialog is visible or while a piece is lifted, moving or swapping: the attempt repeats
// on the next frame. The boost is bought from a dialog: 180 seconds by video, or 20 seconds free
// once the free cooldown ("FreeMergeCooldown", 200 seconds from a free start) has run out; the
// free button stays disabled and shows the cooldown until then.
class AutoMerge : public engine::Component {
  public:
    static inline AutoMerge* instance = nullptr;
    static constexpr float mergeRewardVideo = 180.0f;
    static constexpr float mergeRewardFree = 20.0f;
    static constexpr float mergeFreeCooldown = 180.0f;
    static constexpr float kStepSeconds = 0.3f;
    static constexpr const char* kPlacement = "orchel_auto_merge_R";

    engine::WeakObject mysteryUIPanel{engine::kOptionalReference};
    engine::WeakObject autoMergeBubble;
    engine::WeakObject autoMergeDialog;
    engine::WeakRef<engine::Button> btn_autoMergeFree;
    engine::WeakRef<engine::Text> text_freeMergeCooldown;
    float autoMergeTimer = 0.0f;
    float autoMergeBubbleTimer = 0.0f;
    bool isEnableAutoMerge = false;
    float currentMergeReward = std::numeric_limits<float>::max();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The auto-merge icon: records the tap and shows the dialog.
    void OnButtonClick();
    void ShowDialog();
    void OnConfirmFreeBtnClicked();
    // The video button.
    void OnConfirmBtnClicked();
    void OnCloseBtnClicked();
    void CloseDialog();
    void CancelBubble();
    // 20 or 180 seconds of the boost.
    void RewardFree();
    void Reward();

    // The free cooldown, made with 180 seconds on first use.
    static CountDownTimer& freeMergeCountDownTimer();

    // Whether a piece is lifted, moving or swapping, so that the board must not change under it.
    [[nodiscard]] static bool BoardBusy();

  private:
    // One merge of the lowest equal pair, when there is one and both pieces are on the board.
    void MergeStep();
    void ShowFreeCooldown();
    void OnCityChange(void* sender, const EventArgs* args);

    std::int64_t freeShown_ = -2;  // the cooldown's whole seconds on the label; −1: ready
    EventConnection cityChange_;
};

// Idle hints: five seconds after the last touch, while auto-merge is off, a finger shows either
// the box button (pulsing) or a pair of pieces that could merge (moving from one to the other).
// A touch hides them; with a full board and no pair the check repeats five seconds later. The
// fingers are animated here, frame by frame, so a hint allocates nothing.
class AFKTips : public engine::Component {
  public:
    static constexpr float kIdleSeconds = 5.0f;
    static constexpr float kPulseSeconds = 0.3f;
    static constexpr float kPulseScale = 1.1f;
    static constexpr int kPulseHalfCycles = 10;
    static constexpr float kMoveSeconds = 1.0f;
    static constexpr int kMoveRounds = 5;

    engine::WeakObject boxPosition;    // the box button
    engine::WeakObject cameraFinger;   // moves between two pieces
    engine::WeakObject overlayFinger;  // pulses on the box button
    float lastTime = 0.0f;
    bool shouldTips = true;

    void Start() override;
    void Update() override;

    enum class Hint { None, Tap, Merge };
    [[nodiscard]] Hint hint() const { return hint_; }

  private:
    void TapHint();
    void MergeHint(std::int32_t from, std::int32_t to);
    // Moves the finger of the running hint; ends the hint after its last cycle.
    void Animate(float dt);
    void HideFingers();
    void HintEnded();

    Hint hint_ = Hint::None;
    float hintTime_ = 0.0f;
    engine::Vec2 from_{};
    engine::Vec2 to_{};
};

}  // namespace wumble
