#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace wumble {

class SettingsUI;
class MultilingualSwitching;

// The settings page as the game shows it: a dimmed backdrop and a panel with the title, a close
// button, the effects, music and vibration rows with their switches, the country row (opening
// the country chooser), the privacy policy, user agreement and feedback links and the version
// line. Every label is a language-table key translated when the page starts. The page is a root
// "SettingsUI" drawn above the home screen and below dialogs; it starts hidden. The first call
// builds it (and its country chooser), later calls answer it.
SettingsUI& InstallSettingsPage(engine::Scene& scene);

// The home screen's settings button (the gear), placed in `parent` at its top-right below the
// top bar; a tap calls the page's OnOpenBtnClick.
engine::GameObject& AddSettingsButton(engine::GameObject& parent, SettingsUI& page);

// The country chooser under the settings page, or nullptr before the page exists.
[[nodiscard]] MultilingualSwitching* CountryChooser();

// Registers the chooser's row template "LanguageItem" with the scene (done by
// InstallSettingsPage).
void RegisterLanguageItemTemplate(engine::Scene& scene);

// The start-up of this folder's screens: the table language from the system language, the toast
// layer, the interface scaler, the settings page with its gear on `home`, and the camera fit on
// `board`, the board's world (see CameraScaler); without one the camera is fitted on an empty
// object of the screen adapter.
void InstallLocaleAndScreens(engine::Scene& scene, engine::GameObject& home,
                             engine::GameObject* board);

// The console's `state` member "toasts": the toasts shown since the previous call.
void AddToastState(nlohmann::ordered_json& state);

}  // namespace wumble
