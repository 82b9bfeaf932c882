/*
 * Runs the settings page: shows the stored switches and the version when it starts, and turns taps
 * into manager changes, usage records and links. A tap on a switch finds its manager, lets a Tap
 * helper change and record the setting, and then shows the state the manager reports back.
 * FlipSetting takes the same path by name, through the page if there is one and otherwise straight
 * through the helpers. Managers are held weakly and looked up again when they are gone.
 */
#include "game/ui/settings_ui.hpp"

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "game/analytics/usage_analytics.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/net/net_request.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/service.hpp"
#include "game/services/web_pages.hpp"
#include "game/ui/haptic_manager.hpp"
#include "game/ui/localization.hpp"
#include "game/ui/sound_manager.hpp"

namespace wumble {

namespace {

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

// The manager on the given object wins; if the object is gone or lacks the component, the static
// instance is used, which may be null.
SoundManager* FindSound(const engine::WeakObject& manager) {
    if (engine::GameObject* m = manager.get()) {
        if (auto* sound = m->GetComponent<SoundManager>()) {
            return sound;
        }
    }
    return SoundManager::instance;
}

// Decided apart from the sound manager: an object carrying only a SoundManager still leaves
// haptics to the static instance.
HapticManager* FindHaptic(const engine::WeakObject& manager) {
    if (engine::GameObject* m = manager.get()) {
        if (auto* haptic = m->GetComponent<HapticManager>()) {
            return haptic;
        }
    }
    return HapticManager::instance;
}

// The taps' effects on the managers and their records; the page adds its switches.
bool TapSound(SoundManager& sound) {
    // The new state is read from `isSound` after the call, not taken from the argument, so the
    // record and the returned value agree with the manager.
    sound.TurnSound(false);
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Sound_Click, OnOff(sound.isSound));
    return sound.isSound;
}

bool TapMusic(SoundManager& sound) {
    sound.TurnMusic(false);
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Music_Click, OnOff(sound.isMusic));
    return sound.isMusic;
}

bool TapHaptic(HapticManager& haptic) {
    haptic.ChangeHapticSwitchState();
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Haptic_Click, OnOff(haptic.isHaptic));
    return haptic.isHaptic;
}

}  // namespace

void Switch::Awake() {
    // An image that was already set is kept; only an unset one falls back to the object's own.
    if (image.get() == nullptr) {
        image.Reset(gameObject().GetComponent<engine::Image>());
    }
}

void Switch::Set(bool on) {
    // Stored before the picture is touched, so isOn is right even for a switch without image or
    // knob.
    on_ = on;
    if (engine::Image* target = image.get()) {
        target->sprite(on ? spriteOn : spriteOff);
    }
    if (engine::GameObject* k = knob.get()) {
        engine::RectTransform& t = k->transform();
        // Anchor and pivot move together, so the offset is measured from edge to edge at either
        // end. For a knob of 48 in a switch of 124, on puts it at 70 to 118 and off at 6 to 54,
        // both 6 from the end.
        const float x = on ? 1.0f : 0.0f;
        t.anchors({x, 0.5f}, {x, 0.5f});
        t.pivot({x, 0.5f});
        t.anchoredPosition({on ? -6.0f : 6.0f, 0.0f});
    }
}

void SettingsUI::Start() {
    TakeManagers();
    const engine::PrefStore& prefs = engine::Prefs();
    if (Switch* s = soundSwitch.get()) {
        // Sound and music are stored the other way round from haptics: 0 means on here, while 1
        // means on for haptics. With nothing stored the defaults 0, 0 and 1 show all three as on;
        // a stored 1 shows sound as off but haptics as on.
        s->Set(prefs.GetInt(prefkeys::SOUND, 0) == 0);
    }
    if (Switch* s = musicSwitch.get()) {
        s->Set(prefs.GetInt(prefkeys::MUSIC, 0) == 0);
    }
    if (Switch* s = hapticSwitch.get()) {
        s->Set(prefs.GetInt(prefkeys::HAPTIC, 1) == 1);
    }
    if (engine::GameObject* row = hapticButton.get()) {
        row->SetActive(HapticManager::ShouldShowHapticSetting());
    }
    if (engine::Text* t = version.get()) {
        t->text(VersionText());
    }
}

std::string SettingsUI::VersionText() const {
    // A versionName of "1.2.0" fills {0} and, if the translation leaves the pattern as it is,
    // reads "Version:1.2.0".
    return TranslateFormat("Version:{0}", versionName.empty() ? AppVersionName() : versionName);
}

// Refreshes both references, even when the caller misses only one of them.
void SettingsUI::TakeManagers() {
    sound_.Reset(FindSound(manager));
    haptic_.Reset(FindHaptic(manager));
}

// Records the tap on the gear and then, through OnOpen, the showing of the page; calling OnOpen
// directly records only the latter.
void SettingsUI::OnOpenBtnClick() {
    UsageAnalytics::RecordEvent(UsageConst::Velmora_Homepage_Setting_Click);
    OnOpen();
}

void SettingsUI::OnOpen() {
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Show);
    gameObject().SetActive(true);
}

void SettingsUI::OnClose() {
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Back_Click);
    // The page is only deactivated, so its switches and references are kept for the next opening.
    gameObject().SetActive(false);
}

void SettingsUI::OnSoundClick() {
    // Covers a manager that was destroyed or did not exist when the page started. If there is
    // still none, the tap changes and records nothing.
    if (sound_.get() == nullptr) {
        TakeManagers();
    }
    if (SoundManager* sound = sound_.get()) {
        const bool on = TapSound(*sound);
        if (Switch* s = soundSwitch.get()) {
            s->Set(on);
        }
    }
}

void SettingsUI::OnMusicClick() {
    if (sound_.get() == nullptr) {
        TakeManagers();
    }
    if (SoundManager* sound = sound_.get()) {
        const bool on = TapMusic(*sound);
        if (Switch* s = musicSwitch.get()) {
            s->Set(on);
        }
    }
}

void SettingsUI::OnHapticClick() {
    // Does not ask whether haptics are offered: on the page the hidden row prevents the tap, and
    // FlipSetting checks it itself.
    if (haptic_.get() == nullptr) {
        TakeManagers();
    }
    if (HapticManager* haptic = haptic_.get()) {
        const bool on = TapHaptic(*haptic);
        if (Switch* s = hapticSwitch.get()) {
            s->Set(on);
        }
    }
}

void SettingsUI::OpenPrivacyPolicy() {
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Privacy_Click);
    Service<WebPages>::Get().OpenLink(WebLink::PrivacyPolicy);
}

void SettingsUI::OpenUserAgreement() {
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_User_Click);
    Service<WebPages>::Get().OpenLink(WebLink::UserAgreement);
}

void SettingsUI::OnFeedbackClick() {
    Service<WebPages>::Get().OpenLink(WebLink::Feedback);
    UsageAnalytics::Record(UsageConst::Velmora_Settingpage_Feedback_Click);
}

SettingFlip FlipSetting(std::string_view name) {
    SettingsUI* page = SettingsUI::instance;
    const engine::WeakObject none;
    // An empty reference for the case without a page. It is a named local so that `manager` can
    // refer to it until the function returns.
    const engine::WeakObject& manager = page != nullptr ? page->manager : none;
    if (name == "sound" || name == "music") {
        SoundManager* sound = FindSound(manager);
        // Checked here because the page's own handlers pass over a missing manager silently, while
        // this caller is owed a reason.
        if (sound == nullptr) {
            return {std::nullopt, "no sound manager"};
        }
        const bool music = name == "music";
        // Going through the page also moves its visible switch; the helpers alone change and
        // record the setting just the same.
        if (page != nullptr) {
            music ? page->OnMusicClick() : page->OnSoundClick();
        } else {
            music ? TapMusic(*sound) : TapSound(*sound);
        }
        return {music ? sound->isMusic : sound->isSound, {}};
    }
    if (name == "haptic") {
        HapticManager* haptic = FindHaptic(manager);
        if (haptic == nullptr) {
            return {std::nullopt, "no haptic manager"};
        }
        // Tested before anything is flipped, so a refusal leaves both the setting and the records
        // untouched.
        if (!HapticManager::ShouldShowHapticSetting()) {
            return {std::nullopt, "the haptic setting is not offered"};
        }
        if (page != nullptr) {
            page->OnHapticClick();
        } else {
            TapHaptic(*haptic);
        }
        return {haptic->isHaptic, {}};
    }
    return {std::nullopt, "unknown setting " + std::string(name) + " (sound, music, haptic)"};
}

}  // namespace wumble
