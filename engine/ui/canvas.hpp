#pragma once

#include "engine/scene/game_object.hpp"

namespace engine {

// A drawing layer. Every scene root is a layer (sorting order 0 unless it carries a Canvas); a
// Canvas below a root starts a layer of its own only with overrideSorting. Layers draw by sorting
// order, then by hierarchy order; pointer hits test them in the reverse order. Disabling the
// Canvas component hides its whole subtree.
class Canvas : public Component {
  public:
    static constexpr ComponentKind kKind = ComponentKind::Canvas;
    Canvas() : Component(kKind) {}

    [[nodiscard]] int sortingOrder() const { return sortingOrder_; }
    void sortingOrder(int order) {
        if (order != sortingOrder_) {
            sortingOrder_ = order;
            HierarchyChanged();  // the layers sort anew
        }
    }
    // Only meaningful below a root: the subtree leaves its parent's layer and sorts by its own
    // order.
    [[nodiscard]] bool overrideSorting() const { return overrideSorting_; }
    void overrideSorting(bool value) {
        if (value != overrideSorting_) {
            overrideSorting_ = value;
            HierarchyChanged();  // the subtree leaves or rejoins its parent's layer
        }
    }

  private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

// Applies to its object and everything below: alpha multiplies every graphic's opacity;
// `interactable` false makes every Selectable below non-interactable; `blocksRaycasts` false lets
// the pointer pass through every graphic below. With ignoreParentGroups the groups above it do not
// count. A disabled CanvasGroup has no effect.
class CanvasGroup : public Component {
  public:
    static constexpr ComponentKind kKind = ComponentKind::CanvasGroup;
    CanvasGroup() : Component(kKind) {}

    [[nodiscard]] float alpha() const { return alpha_; }
    void alpha(float a) { alpha_ = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }
    [[nodiscard]] bool interactable() const { return interactable_; }
    void interactable(bool value) {
        if (value != interactable_) {
            interactable_ = value;
            InheritedStateChanged();
        }
    }
    [[nodiscard]] bool blocksRaycasts() const { return blocksRaycasts_; }
    void blocksRaycasts(bool value) { blocksRaycasts_ = value; }
    [[nodiscard]] bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void ignoreParentGroups(bool value) {
        if (value != ignoreParentGroups_) {
            ignoreParentGroups_ = value;
            InheritedStateChanged();
        }
    }

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Clips everything below its object (not the object's own graphics) to the object's rectangle,
// both for drawing and for pointer hits. A rotated mask clips to its axis-aligned bounds.
class RectMask : public Component {
  public:
    static constexpr ComponentKind kKind = ComponentKind::RectMask;
    RectMask() : Component(kKind) {}
};

// Whether `object` is interactable as far as the CanvasGroups on it and above it say.
[[nodiscard]] bool GroupsAllowInteraction(const GameObject& object);

}  // namespace engine
