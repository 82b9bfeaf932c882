#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/bitmap.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/scene_instance.hpp"

namespace engine {
class GameObject;
}  // namespace engine

namespace wumble {

class SoundManager;
class HapticManager;

// An on/off picture: `spriteOn` or `spriteOff` on `image` (the object's own Image when unset).
// An optional `knob` slides to the right end when on and the left end when off.
class Switch : public engine::Component {
  public:
    engine::WeakRef<engine::Image> image;
    engine::Sprite spriteOn;
    engine::Sprite spriteOff;
    engine::WeakObject knob;

    void Awake() override;
    void Set(bool on);
    [[nodiscard]] bool isOn() const { return on_; }

  private:
    bool on_ = false;
};

// The settings page: switches for effects, music and haptics (the sound and haptic managers'
// switches, kept in their preferences), the version text and the legal and feedback links, which
// open their configured addresses in the system browser (WebPages).
// The page is hidden until opened; its switches are read when it first starts and after every
// tap, so they always show the stored state.
// The latest page made is `instance` while it lives.
class SettingsUI : public SceneInstance<SettingsUI> {
  public:
    // The object carrying the sound and haptic managers; unset: the managers' own instances.
    engine::WeakObject manager{engine::kOptionalReference};
    engine::WeakRef<Switch> soundSwitch;
    engine::WeakRef<Switch> musicSwitch;
    engine::WeakRef<Switch> hapticSwitch;
    // The haptic row, hidden while the haptic setting is not offered.
    engine::WeakObject hapticButton;
    engine::WeakRef<engine::Text> version;
    // The app's version text; empty: the build's version.
    std::string versionName;

    void Start() override;

    // The home screen's settings button.
    void OnOpenBtnClick();
    void OnOpen();
    void OnClose();
    void OnSoundClick();
    void OnMusicClick();
    void OnHapticClick();
    void OpenPrivacyPolicy();
    void OpenUserAgreement();
    void OnFeedbackClick();

    // The version line as shown: the translation of "Version:{0}" with the version text.
    [[nodiscard]] std::string VersionText() const;

  private:
    void TakeManagers();
    void ShowSwitches();

    engine::WeakRef<SoundManager> sound_;
    engine::WeakRef<HapticManager> haptic_;
};

// The outcome of FlipSetting: the switch's new state, or why nothing was flipped.
struct SettingFlip {
    std::optional<bool> on;
    std::string error;
};

// A switch of the settings page by name ("sound", "music", "haptic"), flipped as a tap on the
// page flips it (through the page when one exists, else through the managers, with the same
// records). Nothing flips for an unknown name, a manager that does not exist, or the haptic
// switch while the haptic setting is not offered (its row is hidden then).
SettingFlip FlipSetting(std::string_view name);

}  // namespace wumble
