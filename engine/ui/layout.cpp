/*
 * Arranges the children of layout groups in rows, columns or grids, once per pass and only where
 * something changed. Enabled groups register themselves in a shared list; UpdateLayouts picks
 * those of one scene, sorts them by depth and applies the ones that report a need. Apply collects
 * the children that take part, compares a hash of the layout's inputs with the last one, and lets
 * the subclass's Arrange place them. Parents must run before children, because placing a nested
 * group can change the size it has to lay out.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// FNV-1a over the bytes of plain values.
class Hasher {
  public:
    // Hashes the object representation, so T must be trivially copyable and free of padding bytes,
    // whose values could differ between equal objects. A pointer is hashed by its address, not by
    // what it points to.
    template <typename T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (const unsigned char b : bytes) {
            hash_ = (hash_ ^ b) * 1099511628211ull;
        }
    }
    [[nodiscard]] std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// Tests the child's own active flag, not its ancestors'. A disabled LayoutElement has no say, so
// its child is laid out even with ignoreLayout set.
bool IgnoredByLayout(const GameObject& child) {
    if (!child.activeSelf() || child.IsDestroyed()) {
        return true;
    }
    const LayoutElement* element = child.GetComponent<LayoutElement>();
    return element != nullptr && element->enabled() && element->ignoreLayout();
}

// Rounds up: 7 children in lines of 3 give (7 + 2) / 3 = 3 lines. A divisor of zero or less gives
// 0 instead of dividing.
int CeilDiv(int a, int b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}

}  // namespace

// With both anchors on the parent's top-left corner, the anchored position is the pivot's distance
// from that corner. A 100x40 child at (10, 20) with a centred pivot gets (10 + 50, 20 + 20) = (60,
// 40).
void LayoutGroup::Place(RectTransform& child, Vec2 topLeft, Vec2 size) {
    child.anchors({0, 0}, {0, 0});
    child.size(size);
    child.anchoredPosition(topLeft + size * child.pivot());
}

// Reads scratch_, so the children must be collected first. Their addresses are hashed in order,
// which makes adding, removing or reordering a child count as a change. On an axis the group
// controls, the child's size is a result of the layout, not an input, so a constant stands in for
// it.
std::uint64_t LayoutGroup::Signature() const {
    Hasher h;
    h.Add(transform().RectSize());
    h.Add(scratch_.size());
    const bool width = ControlsWidth();
    const bool height = ControlsHeight();
    for (const Child& c : scratch_) {
        h.Add(c.transform);
        h.Add(c.transform->pivot());
        h.Add(width ? 0.0f : c.size.x);
        h.Add(height ? 0.0f : c.size.y);
    }
    return h.value();
}

void LayoutGroup::Apply(bool force) {
    scratch_.clear();
    const GameObject& self = gameObject();
    for (std::size_t i = 0; i < self.childCount(); ++i) {
        GameObject& child = self.child(i);
        if (!IgnoredByLayout(child)) {
            scratch_.push_back(Child{&child.transform(), child.transform().RectSize()});
        }
    }
    const std::uint64_t signature = Signature();
    // Padding, spacing and alignment are not part of the signature, so a change to them gets past
    // this test only through `dirty_` or `force`. Applied still runs on the early return; without
    // it NeedsLayout would keep reporting the same change every pass.
    if (!force && !dirty_ && signature == signature_) {
        Applied();
        return;
    }
    const Vec2 size = transform().RectSize();
    const Vec2 area{std::max(0.0f, size.x - padding_.left - padding_.right),
                    std::max(0.0f, size.y - padding_.top - padding_.bottom)};
    // Arrange counts on at least one child: it divides by the count, subtracts one from it or uses
    // it as an upper clamp bound.
    if (!scratch_.empty()) {
        Arrange(scratch_.data(), scratch_.size(), area);
    }
    // Arrange may have resized the children. Hashing the sizes they have now lets the next Apply
    // find an equal signature when nothing else changed.
    for (Child& c : scratch_) {
        c.size = c.transform->RectSize();
    }
    signature_ = Signature();
    dirty_ = false;
    Applied();
}

void LayoutGroup::Applied() {
    // Placing the children told this object that they changed; that is this layout's own work.
    gameObject().ClearChildrenLayoutChanged();
    appliedSize_ = transform().RectSize();
}

// A cheap test that may report a change that does not matter; Apply then settles it with the
// signature.
bool LayoutGroup::NeedsLayout() const {
    return dirty_ || gameObject().childrenLayoutChanged() ||
           !(transform().RectSize() == appliedSize_);
}

// One routine serves both directions: `main` is the axis the children follow, `cross` the other
// one, and `make` turns such a pair back into x and y.
void HorizontalOrVerticalLayoutGroup::Arrange(const Child* children, std::size_t count, Vec2 area) {
    const auto main = [this](Vec2 v) { return horizontal_ ? v.x : v.y; };
    const auto cross = [this](Vec2 v) { return horizontal_ ? v.y : v.x; };
    const auto make = [this](float m, float c) { return horizontal_ ? Vec2{m, c} : Vec2{c, m}; };
    const bool controlMain = horizontal_ ? ControlsWidth() : ControlsHeight();
    const bool controlCross = horizontal_ ? ControlsHeight() : ControlsWidth();
    const float gaps = spacing_ * static_cast<float>(count - 1);
    // Three children in 320 with a spacing of 10 share 320 - 20 = 300, so each gets 100. Gaps
    // wider than the area give 0, not a negative size.
    const float shared = std::max(0.0f, (main(area) - gaps) / static_cast<float>(count));

    float total = gaps;
    for (std::size_t i = 0; i < count; ++i) {
        total += controlMain ? shared : main(children[i].size);
    }
    const Vec2 fraction = AnchorFraction(childAlignment());
    const float mainFraction = horizontal_ ? fraction.x : fraction.y;
    const float crossFraction = horizontal_ ? fraction.y : fraction.x;
    const Vec2 origin{padding().left, padding().top};
    // The leftover space goes before the first child according to the alignment: 150 spare and a
    // centred anchor start it 75 in. When the children are too long the leftover is negative, and
    // a centred row sticks out equally at both ends.
    float at = main(origin) + (main(area) - total) * mainFraction;
    for (std::size_t i = 0; i < count; ++i) {
        const float m = controlMain ? shared : main(children[i].size);
        const float c = controlCross ? cross(area) : cross(children[i].size);
        const float crossAt = cross(origin) + (cross(area) - c) * crossFraction;
        Place(*children[i].transform, make(at, crossAt), make(m, c));
        at += m + spacing_;
    }
}

void GridLayoutGroup::Arrange(const Child* children, std::size_t count, Vec2 area) {
    const int n = static_cast<int>(count);
    int cellsX = 1;
    int cellsY = 1;
    switch (constraint_) {
        case Constraint::FixedColumnCount:
            cellsX = constraintCount_;
            cellsY = std::max(1, CeilDiv(n, cellsX));
            break;
        case Constraint::FixedRowCount:
            cellsY = constraintCount_;
            cellsX = std::max(1, CeilDiv(n, cellsY));
            break;
        case Constraint::Flexible:
            // The small epsilon keeps an exact fit from losing a cell to rounding.
            if (cellSize_.x + spacing_.x > 0.0f) {
                // Adding one spacing to the area makes up for the last cell having no gap after
                // it: (320 + 10) / (100 + 10) = 3 cells.
                cellsX = std::max(1, static_cast<int>(std::floor((area.x + spacing_.x + 0.001f) /
                                                                 (cellSize_.x + spacing_.x))));
            }
            if (cellSize_.y + spacing_.y > 0.0f) {
                cellsY = std::max(1, static_cast<int>(std::floor((area.y + spacing_.y + 0.001f) /
                                                                 (cellSize_.y + spacing_.y))));
            }
            break;
    }
    const bool alongX = startAxis_ == Axis::Horizontal;
    const int perLine = alongX ? cellsX : cellsY;
    int usedX = 0;
    int usedY = 0;
    // Capped by what the children can fill, so that alignment moves the occupied block: 2 children
    // in a line with room for 5 are centred as 2 cells.
    if (alongX) {
        usedX = std::clamp(cellsX, 1, n);
        usedY = std::clamp(cellsY, 1, CeilDiv(n, perLine));
    } else {
        usedY = std::clamp(cellsY, 1, n);
        usedX = std::clamp(cellsX, 1, CeilDiv(n, perLine));
    }
    const Vec2 required{
        static_cast<float>(usedX) * cellSize_.x + static_cast<float>(usedX - 1) * spacing_.x,
        static_cast<float>(usedY) * cellSize_.y + static_cast<float>(usedY - 1) * spacing_.y};
    const Vec2 fraction = AnchorFraction(childAlignment());
    const Vec2 start{padding().left + (area.x - required.x) * fraction.x,
                     padding().top + (area.y - required.y) * fraction.y};
    const bool fromRight = startCorner_ == Corner::UpperRight || startCorner_ == Corner::LowerRight;
    const bool fromBottom = startCorner_ == Corner::LowerLeft || startCorner_ == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        // With 3 per line, child 5 lands at x = 2, y = 1 when filling along x, and at x = 1, y = 2
        // when filling along y. Starting from the right with 3 columns used then mirrors x = 2 to
        // 0.
        int x = alongX ? i % perLine : i / perLine;
        int y = alongX ? i / perLine : i % perLine;
        if (fromRight) {
            x = usedX - 1 - x;
        }
        if (fromBottom) {
            y = usedY - 1 - y;
        }
        const Vec2 topLeft{start.x + static_cast<float>(x) * (cellSize_.x + spacing_.x),
                           start.y + static_cast<float>(y) * (cellSize_.y + spacing_.y)};
        Place(*children[i].transform, topLeft, cellSize_);
    }
}

namespace {

// The groups that are enabled on active objects, kept by their OnEnable/OnDisable so that a
// frame's layout pass visits them without walking (and type-testing) the whole hierarchy.
std::vector<LayoutGroup*>& ActiveGroups() {
    // Shared by all scenes, hence the scene check in UpdateLayouts. The pointers do not own the
    // groups.
    static std::vector<LayoutGroup*> groups;
    return groups;
}

// The pass's order: parents before children, so that a nested group sees its final size.
std::vector<std::pair<std::size_t, LayoutGroup*>>& PassOrder() {
    static std::vector<std::pair<std::size_t, LayoutGroup*>> order;
    return order;
}

std::size_t Depth(const GameObject& object) {
    std::size_t depth = 0;
    for (const GameObject* p = object.parent(); p != nullptr; p = p->parent()) {
        ++depth;
    }
    return depth;
}

}  // namespace

void LayoutGroup::OnEnable() {
    ActiveGroups().push_back(this);
    SetDirty();
}

void LayoutGroup::OnDisable() {
    auto& groups = ActiveGroups();
    groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
}

void UpdateLayouts(const Scene& scene) {
    auto& order = PassOrder();
    order.clear();
    for (LayoutGroup* group : ActiveGroups()) {
        if (&group->gameObject().scene() == &scene) {
            order.emplace_back(Depth(group->gameObject()), group);
        }
    }
    // Groups of equal depth are never nested in each other, so their order does not matter.
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // NeedsLayout is asked just before each Apply, not while collecting, because a parent handled
    // earlier in this loop may have resized this group.
    for (const auto& [depth, group] : order) {
        // An earlier group's layout cannot disable a later one, but stay safe if one did.
        if (!group->IsDestroyed() && group->isActiveAndEnabled() && group->NeedsLayout()) {
            group->Apply();
        }
    }
}

}  // namespace engine
