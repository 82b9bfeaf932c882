#pragma once

#include "engine/scene/component.hpp"

namespace wumble {

// Kinds of haptic feedback a screen may ask for.
enum class HapticTypes {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact
};

// The haptics switch ("HAPTIC": 1 = on, default 1; kept at 0 while the setting is not offered).
// The feedback itself has no effect on this build: Generate only notes the request at debug
// level. One persistent instance, like SoundManager.
class HapticManager : public engine::Component {
  public:
    static HapticManager* instance;

    bool isHaptic = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The experiment's answer on offering the haptic setting.
    [[nodiscard]] static bool ShouldShowHapticSetting();
    [[nodiscard]] bool IsHapticOn() const { return isHaptic; }
    // Flips the switch and stores it.
    void ChangeHapticSwitchState();
    void Generate(HapticTypes type);

  private:
    bool duplicate_ = false;
};

}  // namespace wumble
