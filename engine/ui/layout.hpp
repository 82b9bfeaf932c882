#pragma once

#include <cstdint>

#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Marks a child that its parent's layout group leaves alone.
class LayoutElement : public Component {
  public:
    static constexpr ComponentKind kKind = ComponentKind::LayoutElement;
    LayoutElement() : Component(kKind) {}

    [[nodiscard]] bool ignoreLayout() const { return ignoreLayout_; }
    void ignoreLayout(bool value) {
        if (value != ignoreLayout_) {
            ignoreLayout_ = value;
            gameObject().LayoutInputChanged();
        }
    }

  private:
    bool ignoreLayout_ = true;
};

// Positions the active direct children of its object inside its rectangle less the padding.
// A laid-out child is anchored at its parent's top-left corner and placed so that its rectangle
// sits in its slot (its pivot and scale are kept; sizes are unscaled sizes). Layout runs in
// UpdateLayouts only when something it depends on changed since the last run (the group's
// settings or size, which children are laid out, their sizes), so a child moved by hand or by a
// tween keeps its place until then. SetDirty forces the next run. A group whose settings, size
// and children stayed as they were costs UpdateLayouts one look at its size: it learns of its
// children's changes from its object (GameObject::childrenLayoutChanged).
class LayoutGroup : public Component {
  public:
    [[nodiscard]] const Padding& padding() const { return padding_; }
    void padding(const Padding& p) {
        padding_ = p;
        SetDirty();
    }
    [[nodiscard]] TextAnchor childAlignment() const { return childAlignment_; }
    void childAlignment(TextAnchor a) {
        childAlignment_ = a;
        SetDirty();
    }

    void SetDirty() { dirty_ = true; }
    // Lays the children out now when something changed (or always with force).
    void Apply(bool force = false);
    // Whether Apply may find something changed: settings, the group's size or its children
    // changed since the last Apply.
    [[nodiscard]] bool NeedsLayout() const;

    // Enabled groups of active objects are the ones UpdateLayouts visits.
    void OnEnable() override;
    void OnDisable() override;

  protected:
    // Places the children; `children` holds the laid-out ones in order.
    struct Child {
        RectTransform* transform;
        Vec2 size;  // current unscaled size
    };
    virtual void Arrange(const Child* children, std::size_t count, Vec2 area) = 0;
    // Whether the group sets child widths/heights (then child sizes do not count as inputs).
    [[nodiscard]] virtual bool ControlsWidth() const { return false; }
    [[nodiscard]] virtual bool ControlsHeight() const { return false; }

    // Puts a child's rectangle at `topLeft` (group-local, from the group's top-left) with size.
    static void Place(RectTransform& child, Vec2 topLeft, Vec2 size);

  private:
    [[nodiscard]] std::uint64_t Signature() const;
    void Applied();

    Padding padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    bool dirty_ = true;
    std::uint64_t signature_ = 0;
    Vec2 appliedSize_{-1, -1};  // the group's size at the last Apply
    std::vector<Child> scratch_;
};

// Children in a row (Horizontal) or a column (Vertical), `spacing` apart. The block of children
// is aligned in the area by childAlignment; each child is aligned on the cross axis likewise.
// With childControlWidth/Height the group sets that size: along the row's axis the area is
// shared equally among the children, across it each child takes the full area.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    [[nodiscard]] float spacing() const { return spacing_; }
    void spacing(float s) {
        spacing_ = s;
        SetDirty();
    }
    [[nodiscard]] bool childControlWidth() const { return controlWidth_; }
    void childControlWidth(bool value) {
        controlWidth_ = value;
        SetDirty();
    }
    [[nodiscard]] bool childControlHeight() const { return controlHeight_; }
    void childControlHeight(bool value) {
        controlHeight_ = value;
        SetDirty();
    }

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool horizontal) : horizontal_(horizontal) {}
    void Arrange(const Child* children, std::size_t count, Vec2 area) override;
    [[nodiscard]] bool ControlsWidth() const override { return controlWidth_; }
    [[nodiscard]] bool ControlsHeight() const override { return controlHeight_; }

  private:
    bool horizontal_;
    float spacing_ = 0.0f;
    bool controlWidth_ = false;
    bool controlHeight_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

// Children in cells of cellSize, `spacing` apart, filled from startCorner along startAxis. The
// number of columns (rows, with a vertical start axis) is constraintCount when fixed, otherwise
// as many as fit. The block of used cells is aligned in the area by childAlignment.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    [[nodiscard]] Vec2 cellSize() const { return cellSize_; }
    void cellSize(Vec2 s) {
        cellSize_ = s;
        SetDirty();
    }
    [[nodiscard]] Vec2 spacing() const { return spacing_; }
    void spacing(Vec2 s) {
        spacing_ = s;
        SetDirty();
    }
    [[nodiscard]] Corner startCorner() const { return startCorner_; }
    void startCorner(Corner c) {
        startCorner_ = c;
        SetDirty();
    }
    [[nodiscard]] Axis startAxis() const { return startAxis_; }
    void startAxis(Axis a) {
        startAxis_ = a;
        SetDirty();
    }
    [[nodiscard]] Constraint constraint() const { return constraint_; }
    void constraint(Constraint c) {
        constraint_ = c;
        SetDirty();
    }
    // At least 1.
    [[nodiscard]] int constraintCount() const { return constraintCount_; }
    void constraintCount(int n) {
        constraintCount_ = n < 1 ? 1 : n;
        SetDirty();
    }

  protected:
    void Arrange(const Child* children, std::size_t count, Vec2 area) override;
    [[nodiscard]] bool ControlsWidth() const override { return true; }
    [[nodiscard]] bool ControlsHeight() const override { return true; }

  private:
    Vec2 cellSize_{100, 100};
    Vec2 spacing_{};
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

// Runs every active, enabled layout group of the scene that needs it (NeedsLayout), parents
// before children (so a group that sizes a child runs before that child's own group, which then
// sees its new size). The frame loop calls it once per frame
// before hit testing and drawing see the frame (after the scene's updates and tweens).
void UpdateLayouts(const Scene& scene);

}  // namespace engine
