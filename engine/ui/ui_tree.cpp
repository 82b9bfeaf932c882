/*
 * Works out what each UI object inherits and which objects root a drawing layer. State flows
 * downward: SelfState applies an object's own group to what its parent passed, then ChildState
 * clips the result for the children. Collect gathers and sorts the layers when the scene or the
 * hierarchy version changes; otherwise it keeps them and recomputes only the inherited states, so
 * both paths must chain the two functions alike.
 */
#include "engine/ui/ui_tree.hpp"

#include <algorithm>

namespace engine {

// Spans 0 to 10 and 6 to 20 give start 6 and width 4. Without an overlap the size clamps to zero
// rather than going negative.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiState SelfState(const GameObject& object, const UiState& parent) {
    const CanvasGroup* group = object.GetComponent<CanvasGroup>();
    if (group == nullptr || !group->enabled()) {
        return parent;
    }
    UiState self = parent;
    // An ignoring group replaces alpha and raycast blocking, but the clip copied from the parent
    // stays. Otherwise alphas multiply: 0.5 under 0.5 gives 0.25.
    if (group->ignoreParentGroups()) {
        self.alpha = group->alpha();
        self.blocksRaycasts = group->blocksRaycasts();
    } else {
        self.alpha = parent.alpha * group->alpha();
        self.blocksRaycasts = parent.blocksRaycasts && group->blocksRaycasts();
    }
    return self;
}

UiState ChildState(const GameObject& object, const UiState& self) {
    const RectMask* mask = object.GetComponent<RectMask>();
    if (mask == nullptr || !mask->enabled()) {
        return self;
    }
    UiState below = self;
    const Rect own = object.transform().WorldRect();
    // The first mask takes its own rectangle, since clip holds nothing meaningful before clipped
    // is set.
    below.clip = self.clipped ? Intersect(self.clip, own) : own;
    below.clipped = true;
    return below;
}

bool HiddenFromUi(const GameObject& object) {
    if (!object.activeSelf() || object.IsDestroyed()) {
        return true;
    }
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas != nullptr && !canvas->enabled();
}

bool StartsNestedLayer(const GameObject& object) {
    if (object.parent() == nullptr) {
        return false;
    }
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas != nullptr && canvas->enabled() && canvas->overrideSorting();
}

void UiLayers::Collect(const Scene& scene) {
    const std::uint64_t version = HierarchyVersion();
    if (&scene == scene_ && version == version_) {
        RefreshInherited();
        return;
    }
    scene_ = &scene;
    version_ = version;
    layers_.clear();
    std::size_t sequence = 0;
    for (const auto& root : scene.roots()) {
        Visit(*root, UiState{}, true, sequence);
    }
    // (order, sequence) is unique per layer, so an unstable sort keeps hierarchy order and needs
    // no scratch buffer.
    std::sort(layers_.begin(), layers_.end(), [](const UiLayer& a, const UiLayer& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder
                                                : a.sequence < b.sequence;
    });
}

void UiLayers::RefreshInherited() {
    // What Visit hands a nested root: the state below each object from the scene root down to the
    // root's parent. A scene root inherits nothing.
    for (UiLayer& layer : layers_) {
        if (layer.root->parent() == nullptr) {
            continue;
        }
        above_.clear();
        for (const GameObject* o = layer.root->parent(); o != nullptr; o = o->parent()) {
            above_.push_back(o);
        }
        UiState state;
        // above_ runs from the parent up to the scene root, so it is read backwards: each state
        // needs the one above it.
        for (auto it = above_.rbegin(); it != above_.rend(); ++it) {
            state = ChildState(**it, SelfState(**it, state));
        }
        layer.inherited = state;
    }
}

void UiLayers::Visit(GameObject& object, const UiState& parentState, bool isRoot,
                     std::size_t& sequence) {
    if (HiddenFromUi(object)) {
        return;
    }
    // Taken before the children are visited, so a parent's layer sorts ahead of nested ones with
    // an equal sorting order.
    const std::size_t mine = sequence++;
    if (isRoot || StartsNestedLayer(object)) {
        const Canvas* canvas = object.GetComponent<Canvas>();
        // Stores the state from above the root: WalkLayer applies the root's own group itself, and
        // a group alpha of 0.5 would otherwise count twice.
        layers_.push_back(
            UiLayer{&object, canvas != nullptr ? canvas->sortingOrder() : 0, mine, parentState});
    }
    const UiState below = ChildState(object, SelfState(object, parentState));
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        Visit(object.child(i), below, false, sequence);
    }
}

}  // namespace engine
