/*
 * Turns anchors, pivot, size and offset into rectangles, matrices and hit tests in design space.
 * Nothing is cached: a query climbs the parent chain to the root and places each level inside the
 * one above, so its cost grows with depth. PlaceIn holds the anchor arithmetic, PlacementUnder
 * adds rotation and scale, and the world queries read their answers from the resulting matrix and
 * size. A root gets a parent size of zero, so its anchors add nothing.
 */
#include "engine/scene/rect_transform.hpp"

#include <algorithm>

#include "engine/scene/game_object.hpp"

namespace engine {

void RectTransform::LayoutInputChanged() {
    owner_.LayoutInputChanged();
}

Vec2 RectTransform::ParentSize() const {
    const GameObject* parent = owner_.parent();
    return parent != nullptr ? parent->transform().RectSize() : Vec2{0, 0};
}

Vec2 RectTransform::RectSize() const {
    const Vec2 span = (anchorMax_ - anchorMin_) * ParentSize();
    // An inset larger than the span gives zero, not a negative size: a span of 100 with size_ -120
    // yields 0.
    return {std::max(0.0f, span.x + size_.x), std::max(0.0f, span.y + size_.y)};
}

void RectTransform::PlaceIn(Vec2 parentSize, Vec2& topLeft, Vec2& rectSize) const {
    const Vec2 span = (anchorMax_ - anchorMin_) * parentSize;
    rectSize = {std::max(0.0f, span.x + size_.x), std::max(0.0f, span.y + size_.y)};
    // The anchor reference point: where the pivot sits before the anchored offset is applied.
    const Vec2 anchorLo = anchorMin_ * parentSize;
    const Vec2 anchorHi = anchorMax_ * parentSize;
    // Stretched across a parent 200 wide with size_ -20, pivot 0.5 and no offset, the width is
    // 180, the reference 100 and the left edge 100 - 90 = 10.
    const Vec2 reference = anchorLo + (anchorHi - anchorLo) * pivot_;
    const Vec2 pivotPos = reference + anchoredPosition_;
    topLeft = pivotPos - rectSize * pivot_;
}

void RectTransform::ParentLocalPlacement(Vec2& topLeft, Vec2& rectSize) const {
    PlaceIn(ParentSize(), topLeft, rectSize);
}

Placement RectTransform::PlacementUnder(const Placement* parent) const {
    Vec2 topLeft;
    Vec2 rectSize;
    PlaceIn(parent != nullptr ? parent->size : Vec2{0, 0}, topLeft, rectSize);
    const Vec2 pivotLocal = rectSize * pivot_;
    const Vec2 pivotInParent = topLeft + pivotLocal;
    // Read from right to left: the pivot moves to the origin, is scaled and rotated about, then
    // moves to its place in the parent. Neither scale nor rotation shifts the pivot.
    const Affine2 local = Affine2::Translate(pivotInParent) * Affine2::Rotate(rotation_) *
                          Affine2::Scale(scale_) * Affine2::Translate(Vec2{0, 0} - pivotLocal);
    return {parent != nullptr ? parent->world * local : local, rectSize};
}

Placement RectTransform::WorldPlacement() const {
    // One pass up the chain: each level hands its child both its world matrix and its size.
    const GameObject* parent = owner_.parent();
    if (parent == nullptr) {
        return PlacementUnder(nullptr);
    }
    const Placement above = parent->transform().WorldPlacement();
    return PlacementUnder(&above);
}

Affine2 RectTransform::LocalToWorld() const {
    return WorldPlacement().world;
}

Rect RectTransform::WorldRect() const {
    const Placement placement = WorldPlacement();
    const Affine2& m = placement.world;
    const Vec2 s = placement.size;
    // With rotation any corner can be the extreme one, so all four are mapped.
    const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({s.x, 0}), m.Apply({0, s.y}),
                             m.Apply({s.x, s.y})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 RectTransform::WorldCenter() const {
    const Placement placement = WorldPlacement();
    return placement.world.Apply(placement.size * 0.5f);
}

bool RectTransform::ContainsWorldPoint(Vec2 p) const {
    return WorldPlacement().Contains(p);
}

Vec2 RectTransform::worldPosition() const {
    const Placement placement = WorldPlacement();
    return placement.world.Apply(placement.size * pivot_);
}

void RectTransform::worldPosition(Vec2 p) {
    const GameObject* parent = owner_.parent();
    const Vec2 target =
        parent != nullptr ? parent->transform().LocalToWorld().Inverse().Apply(p) : p;
    Vec2 topLeft;
    Vec2 rectSize;
    ParentLocalPlacement(topLeft, rectSize);
    const Vec2 current = topLeft + rectSize * pivot_;
    // Both points are pivot positions in the parent's space, where the offset counts one to one,
    // so adding the difference is enough.
    anchoredPosition_ += target - current;
}

}  // namespace engine
