#pragma once

#include "engine/scene/component.hpp"
#include "game/core/persistent_singleton.hpp"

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
class HapticManager : public PersistentSingleton<HapticManager> {
  public:
    bool isHaptic = false;

    void Start() override;

    // The experiment's answer on offering the haptic setting.
    [[nodiscard]] static bool ShouldShowHapticSetting();
    [[nodiscard]] bool IsHapticOn() const { return isHaptic; }
    // Flips the switch and stores it.
    void ChangeHapticSwitchState();
    void Generate(HapticTypes type);
};

}  // namespace wumble
