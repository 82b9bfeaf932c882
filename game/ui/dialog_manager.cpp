/*
 * Provides the shared parent of the dialogs and watches its children once per update. The hook
 * hears only of changes between two updates, so one dialog replacing another in between goes
 * unreported.
 */
#include "game/ui/dialog_manager.hpp"

#include "engine/ui/canvas.hpp"

namespace wumble {

DialogManager* DialogManager::Instance = nullptr;

namespace {
constexpr engine::Vec2 kDesignSize{720, 1280};
}  // namespace

engine::GameObject& EnsureDialogCanvas(engine::Scene& scene) {
    if (engine::GameObject* found = scene.Find(kDialogCanvasName)) {
        // An existing object is returned as it is, without adjusting its size or layer.
        return *found;
    }
    engine::GameObject& root = scene.CreateObject(std::string(kDialogCanvasName));
    root.persistent(true);
    engine::RectTransform& rt = root.transform();
    rt.pivot({0, 0});
    rt.anchoredPosition({0, 0});
    rt.size(kDesignSize);
    root.AddComponent<engine::Canvas>().sortingOrder(kDialogCanvasSortingOrder);
    return root;
}

bool DialogManager::isDialogPresent() const {
    const engine::GameObject* canvas = dialogCanvas.get();
    if (canvas == nullptr) {
        return false;
    }
    for (const auto& child : canvas->children()) {
        if (!child->IsDestroyed() && child->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

void DialogManager::Start() {
    Instance = this;
}

void DialogManager::Update() {
    const bool present = isDialogPresent();
    if (present != isDialogPresentLast) {
        OnDialogStateChange(present);
        // Stored after the hook, which can therefore still read the former state.
        isDialogPresentLast = present;
    }
}

void DialogManager::OnDestroy() {
    // A manager started later may have taken Instance over, and destroying the older one must not
    // clear it.
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace wumble
