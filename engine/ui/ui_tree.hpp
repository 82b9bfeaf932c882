#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

// What an object inherits from the CanvasGroups and RectMasks above it (and its own group).
struct UiState {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip{};  // design space, meaningful when `clipped`

    [[nodiscard]] bool Shows(Vec2 p) const { return !clipped || clip.Contains(p); }
};

[[nodiscard]] Rect Intersect(const Rect& a, const Rect& b);

// One drawing layer: a scene root or an override-sorting Canvas, with what it inherits from
// above its root.
struct UiLayer {
    GameObject* root = nullptr;
    int sortingOrder = 0;
    std::size_t sequence = 0;  // hierarchy (pre-order) position of the root
    UiState inherited;
};

// The state an object's own graphics get: its parent's state with its own CanvasGroup applied.
[[nodiscard]] UiState SelfState(const GameObject& object, const UiState& parent);
// The state its children inherit: the self state clipped by its own RectMask.
[[nodiscard]] UiState ChildState(const GameObject& object, const UiState& self);

// Whether the walk skips the object and its subtree: inactive, destroyed, or carrying a disabled
// Canvas.
[[nodiscard]] bool HiddenFromUi(const GameObject& object);
// Whether the object roots a layer of its own below a scene root.
[[nodiscard]] bool StartsNestedLayer(const GameObject& object);

// The layers of a scene in draw order (sorting order, then hierarchy order). Which objects root
// a layer, and the order of the layers, are kept until the hierarchy changes (HierarchyVersion):
// a collection of the same scene with the same version only reads again what each nested layer
// inherits from the objects above its root (their groups' settings, their masks' rectangles),
// which may change without the hierarchy changing. The buffers are kept between collections, so
// a steady scene collects without allocating.
class UiLayers {
  public:
    void Collect(const Scene& scene);
    [[nodiscard]] const std::vector<UiLayer>& layers() const { return layers_; }

  private:
    void Visit(GameObject& object, const UiState& parentState, bool isRoot, std::size_t& sequence);
    void RefreshInherited();
    std::vector<UiLayer> layers_;
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;             // the HierarchyVersion the layers were collected at
    std::vector<const GameObject*> above_;  // scratch: the objects above a nested layer's root
};

// Visits a layer's visible objects in draw order (parents before children, siblings in order),
// leaving out nested layers. The visitor provides
//   bool Enter(GameObject&, const UiState& self)   // false: skip the children
//   void BeginChildren(GameObject&, const UiState& self, const UiState& children)
//   void EndChildren(GameObject&, const UiState& self, const UiState& children)
template <typename Visitor>
void WalkLayer(const UiLayer& layer, Visitor& visitor);

namespace ui_tree_detail {
template <typename Visitor>
void Walk(GameObject& object, const UiState& parentState, bool isLayerRoot, Visitor& visitor) {
    if (HiddenFromUi(object) || (!isLayerRoot && StartsNestedLayer(object))) {
        return;
    }
    const UiState self = SelfState(object, parentState);
    if (!visitor.Enter(object, self)) {
        return;
    }
    const UiState below = ChildState(object, self);
    visitor.BeginChildren(object, self, below);
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        Walk(object.child(i), below, false, visitor);
    }
    visitor.EndChildren(object, self, below);
}
}  // namespace ui_tree_detail

template <typename Visitor>
void WalkLayer(const UiLayer& layer, Visitor& visitor) {
    ui_tree_detail::Walk(*layer.root, layer.inherited, true, visitor);
}

}  // namespace engine
