#pragma once

#include "engine/core/math.hpp"

namespace engine {

class GameObject;

// Where a rectangle lies in design space: its local space's world matrix (origin at the
// rectangle's top-left corner) and its size.
struct Placement {
    Affine2 world;
    Vec2 size;

    // Whether a design-space point lies inside the (possibly rotated) rectangle.
    [[nodiscard]] bool Contains(Vec2 p) const {
        const Vec2 local = world.Inverse().Apply(p);
        return local.x >= 0 && local.y >= 0 && local.x < size.x && local.y < size.y;
    }
};

// Placement of an object inside its parent's rectangle. Anchors are fractions of the parent's
// rectangle (0,0 = top-left, 1,1 = bottom-right); with equal anchor corners the object has a fixed
// `size`, positioned so that its pivot sits at the anchor point plus `anchoredPosition`. With
// stretched anchors `size` is added to the anchored span (a negative value insets). Rotation is in
// degrees, clockwise on screen, about the pivot.
class RectTransform {
  public:
    explicit RectTransform(GameObject& owner) : owner_(owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    [[nodiscard]] Vec2 anchoredPosition() const { return anchoredPosition_; }
    void anchoredPosition(Vec2 p) { anchoredPosition_ = p; }
    // Size, pivot and anchors are what the parent's layout reads of a child: a change tells it
    // (GameObject::LayoutInputChanged); a position, scale or rotation does not.
    [[nodiscard]] Vec2 size() const { return size_; }
    void size(Vec2 s) {
        if (!(s == size_)) {
            size_ = s;
            LayoutInputChanged();
        }
    }
    [[nodiscard]] Vec2 pivot() const { return pivot_; }
    void pivot(Vec2 p) {
        if (!(p == pivot_)) {
            pivot_ = p;
            LayoutInputChanged();
        }
    }
    [[nodiscard]] Vec2 anchorMin() const { return anchorMin_; }
    [[nodiscard]] Vec2 anchorMax() const { return anchorMax_; }
    void anchors(Vec2 min, Vec2 max) {
        if (!(min == anchorMin_) || !(max == anchorMax_)) {
            anchorMin_ = min;
            anchorMax_ = max;
            LayoutInputChanged();
        }
    }
    [[nodiscard]] Vec2 localScale() const { return scale_; }
    void localScale(Vec2 s) { scale_ = s; }
    [[nodiscard]] float rotation() const { return rotation_; }
    void rotation(float degrees) { rotation_ = degrees; }

    // Fill the parent: anchors 0..1, no inset.
    void Stretch() {
        anchors({0, 0}, {1, 1});
        size({0, 0});
        anchoredPosition_ = {0, 0};
    }

    // The object's own rectangle in its local space: origin at its top-left corner.
    [[nodiscard]] Vec2 RectSize() const;
    // Local space → design (screen) space.
    [[nodiscard]] Affine2 LocalToWorld() const;
    // Axis-aligned bounds of the rectangle in design space.
    [[nodiscard]] Rect WorldRect() const;
    [[nodiscard]] Vec2 WorldCenter() const;
    // Whether a design-space point lies inside the (possibly rotated) rectangle.
    [[nodiscard]] bool ContainsWorldPoint(Vec2 p) const;
    // The rectangle in design space, computed in one pass up the parent chain.
    [[nodiscard]] Placement WorldPlacement() const;
    // The same inside a parent placed at `parent` (nullptr: the object is a root), exactly as
    // WorldPlacement computes it: a walk down the hierarchy places each child from its parent
    // instead of going up the chain again for every object.
    [[nodiscard]] Placement PlacementUnder(const Placement* parent) const;
    // The pivot's position in design space; setting moves anchoredPosition so the pivot lands
    // there.
    [[nodiscard]] Vec2 worldPosition() const;
    void worldPosition(Vec2 p);

    [[nodiscard]] GameObject& gameObject() const { return owner_; }

  private:
    void LayoutInputChanged();
    // Position of this rectangle's top-left corner and its size in the parent's local space.
    void ParentLocalPlacement(Vec2& topLeft, Vec2& rectSize) const;
    // The same inside a parent of the given size.
    void PlaceIn(Vec2 parentSize, Vec2& topLeft, Vec2& rectSize) const;
    [[nodiscard]] Vec2 ParentSize() const;

    GameObject& owner_;
    Vec2 anchoredPosition_{};
    Vec2 size_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 scale_{1, 1};
    float rotation_ = 0.0f;
};

}  // namespace engine
