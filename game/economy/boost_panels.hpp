#pragma once

#include <cstdint>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/economy/buff_manager.hpp"

namespace wumble {

// A small panel announcing a timed boost: its count-down part shows the remaining time, its
// last-time part the boost's duration. Shown while its object is active; each frame its label
// shows the remaining time as hh:mm:ss ("00:00:00" once the boost has ended).
class BoostPanel : public engine::Component {
  public:
    engine::WeakRef<engine::Text> RemainTimeText;
    engine::WeakObject lastTimeGameObject;
    engine::WeakObject countDownTimeGameObject;

    void Update() override;
    void Hide();

  protected:
    explicit BoostPanel(BuffManager::Kind kind) : kind_(kind) {}
    // Shows the panel with its count-down part or its last-time part.
    void Open(bool isCountdown);

  private:
    BuffManager::Kind kind_;
    std::int64_t shown_ = -1;
};

// The faster-box (crazy mode) panel.
class FasterBox : public BoostPanel {
  public:
    FasterBox() : BoostPanel(BuffManager::Kind::FasterBox) {}

    bool isShowCountdown = false;
    bool hasShown = false;

    // Does nothing when the experiment limits crazy mode, the panel was shown before and
    // `isCountdown` is false, or when it does not limit it and `isFromGift` is false.
    void Show(bool isCountdown, bool isFromGift);
    void ShowWithCountDown() { Show(true, true); }
};

// The better-box panel: always shows.
class BetterBox : public BoostPanel {
  public:
    BetterBox() : BoostPanel(BuffManager::Kind::BetterBox) {}

    void Show(bool isCountdown) { Open(isCountdown); }
    void ShowWithCountDown() { Show(true); }
};

}  // namespace wumble
