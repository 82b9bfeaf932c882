/*
 * Keeps the haptics switch in memory and in the preference store. Start loads it,
 * ChangeHapticSwitchState writes the flipped value back at once, and Generate reads the copy in
 * memory.
 */
#include "game/ui/haptic_manager.hpp"

#include <string>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"

namespace wumble {

void HapticManager::Start() {
    if (duplicate()) {
        return;
    }
    if (!ShouldShowHapticSetting()) {
        // The stored 0 outlives this run: if the setting is offered later, the switch starts off
        // until someone flips it.
        engine::Prefs().SetInt(prefkeys::HAPTIC, 0);
        isHaptic = false;
        return;
    }
    isHaptic = engine::Prefs().GetInt(prefkeys::HAPTIC, 1) == 1;
}

bool HapticManager::ShouldShowHapticSetting() {
    return Service<Experiments>::Get().HasHaptic();
}

void HapticManager::ChangeHapticSwitchState() {
    isHaptic = !isHaptic;
    engine::Prefs().SetInt(prefkeys::HAPTIC, isHaptic ? 1 : 0);
}

void HapticManager::Generate(HapticTypes type) {
    if (isHaptic) {
        engine::log::Debug("haptic feedback " + std::to_string(static_cast<int>(type)) +
                           " (no haptics on this device)");
    }
}

}  // namespace wumble
