/*
 * Sets up the UI frame's shared objects on demand and adds the open dialog's name to a state
 * record. A dialog manager or router is looked for first and made only if absent, so repeated
 * calls settle on the same objects.
 */
#include "game/ui/ui_frame.hpp"

#include "game/ui/dialog_manager.hpp"
#include "game/ui/gb_ui_manager.hpp"
#include "game/ui/router_manager.hpp"

namespace wumble {

RouterManager& BuildUIFrame(engine::Scene& scene) {
    engine::GameObject& canvas = EnsureDialogCanvas(scene);
    if (canvas.GetComponent<DialogManager>() == nullptr) {
        canvas.AddComponent<DialogManager>().dialogCanvas.Reset(&canvas);
    }
    // A router already marked destroyed counts as absent and is replaced.
    if (RouterManager::instance != nullptr && !RouterManager::instance->IsDestroyed()) {
        return *RouterManager::instance;
    }
    engine::GameObject& object = scene.CreateObject("RouterManager");
    object.persistent(true);
    return object.AddComponent<RouterManager>();
}

void AddDialogState(nlohmann::ordered_json& state) {
    const auto name = GBUIManager::OpenDialogName();
    state["dialog"] = name ? nlohmann::ordered_json(*name) : nlohmann::ordered_json(nullptr);
}

}  // namespace wumble
