#pragma once

#include "engine/scene/scene.hpp"
#include "engine/ui/weak_ref.hpp"

namespace wumble {

// The name of the parent of all dialogs, and its drawing layer: above the board and the home
// screen (which sort at 0).
inline constexpr std::string_view kDialogCanvasName = "DialogCanvas";
inline constexpr int kDialogCanvasSortingOrder = 100;

// The object named "DialogCanvas"; when the scene has none, a persistent root of the design size
// with a Canvas of kDialogCanvasSortingOrder is made, so that a dialog always has a parent.
engine::GameObject& EnsureDialogCanvas(engine::Scene& scene);

// Tells whether any dialog is on screen: a dialog counts as present when any child of
// `dialogCanvas` is active in the hierarchy.
class DialogManager : public engine::Component {
  public:
    // Set when it starts, cleared when it is destroyed.
    static DialogManager* Instance;

    engine::WeakObject dialogCanvas;
    bool isDialogPresentLast = false;

    [[nodiscard]] bool isDialogPresent() const;

    void Start() override;
    // Compares the present state with the last one and calls the hook on a change.
    void Update() override;
    void OnDestroy() override;

  protected:
    // Called with the new state when it changes. Does nothing.
    virtual void OnDialogStateChange(bool /*present*/) {}
};

}  // namespace wumble
