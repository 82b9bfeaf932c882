#pragma once

#include <nlohmann/json.hpp>

#include "engine/scene/scene.hpp"

namespace wumble {

class RouterManager;

// The persistent objects of the UI frame, made once per process and kept across scene loads:
// "DialogCanvas" (the parent of all dialogs, with the DialogManager that watches it) and
// "RouterManager". Calling it again (after a scene reload, say) finds the existing ones.
RouterManager& BuildUIFrame(engine::Scene& scene);

// The console's `state` member "dialog": the class name of the open queued dialog, or null.
void AddDialogState(nlohmann::ordered_json& state);

}  // namespace wumble
