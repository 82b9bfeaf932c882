#include "engine/ui/event_system.hpp"

#include <algorithm>

#include "engine/ui/graphic.hpp"

namespace engine {

namespace {

template <typename Handler>
bool HasHandler(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (!c->IsDestroyed() && c->isActiveAndEnabled() &&
            dynamic_cast<Handler*>(c.get()) != nullptr) {
            return true;
        }
    }
    return false;
}

// The first object from `start` up through its ancestors that handles the event.
template <typename Handler>
GameObject* FindHandler(GameObject* start) {
    if (start == nullptr || start->IsDestroyed()) {
        return nullptr;
    }
    for (GameObject* o = start; o != nullptr; o = o->parent()) {
        if (HasHandler<Handler>(*o)) {
            return o;
        }
    }
    return nullptr;
}

// Calls every active and enabled handler component of the object. A handler may destroy this
// object or add components to it: each component is checked right before its call, and the loop
// reads the list by index.
template <typename Handler, typename Call>
void Deliver(GameObject* object, PointerEventData& data, Call call) {
    if (object == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) {
            continue;
        }
        if (auto* handler = dynamic_cast<Handler*>(c)) {
            data.used = false;
            call(*handler, data);
        }
    }
}

// The hit test within one layer: the last graphic in draw order under the point wins. The walk
// goes against draw order (children last to first, each subtree before its parent's own
// graphics), so the first hit it finds is the answer and the rest of the layer is never placed.
// Each object is placed from its parent's placement, so the walk costs one placement per object
// it visits.
GameObject* TopmostHit(GameObject& object, const UiState& parentState, bool isLayerRoot,
                       const Placement* parent, Vec2 point) {
    if (HiddenFromUi(object) || (!isLayerRoot && StartsNestedLayer(object))) {
        return nullptr;
    }
    const UiState self = SelfState(object, parentState);
    if (!self.Shows(point)) {
        return nullptr;  // the children are clipped by the same or a smaller rectangle
    }
    const Placement placement = parent == nullptr ? object.transform().WorldPlacement()
                                                  : object.transform().PlacementUnder(parent);
    if (object.childCount() != 0) {
        const UiState below = ChildState(object, self);
        for (std::size_t i = object.childCount(); i-- > 0;) {
            if (GameObject* hit = TopmostHit(object.child(i), below, false, &placement, point)) {
                return hit;
            }
        }
    }
    // Its own graphics, unless a group lets the pointer pass through them.
    if (!self.blocksRaycasts || !object.HasComponentOfKind(Graphic::kKind)) {
        return nullptr;
    }
    for (const auto& c : object.components()) {
        if (c->kind() != Graphic::kKind) {
            continue;
        }
        const auto& graphic = static_cast<const Graphic&>(*c);
        if (graphic.isActiveAndEnabled() && graphic.raycastTarget() &&
            graphic.HitTest(point, placement)) {
            return &object;
        }
    }
    return nullptr;
}

}  // namespace

void EventSystem::Tracked::Reset(GameObject* o) {
    object = nullptr;
    life.reset();
    if (o == nullptr || o->IsDestroyed() || o->components().empty()) {
        return;
    }
    // Every component's token expires when the object is handed to Destroy.
    object = o;
    life = o->components().front()->Lifetime();
}

GameObject* EventSystem::Tracked::get() const {
    return life.expired() ? nullptr : object;
}

EventSystem::EventSystem(Scene& scene) : scene_(scene) {
    hoverChain_.reserve(32);
    nextChain_.reserve(32);
}

GameObject* EventSystem::Raycast(Vec2 point) {
    layers_.Collect(scene_);
    const auto& layers = layers_.layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (GameObject* hit = TopmostHit(*it->root, it->inherited, true, nullptr, point)) {
            return hit;
        }
    }
    return nullptr;
}

GameObject* EventSystem::hovered() const {
    return hover_.get();
}

void EventSystem::Refresh(GameObject* hit) {
    data_.pointerPress = press_.get();
    data_.pointerDrag = drag_.get();
    data_.pointerEnter = hit != nullptr && !hit->IsDestroyed() ? hit : nullptr;
    data_.dragging = dragging_;
}

void EventSystem::Process(const PointerSample& sample) {
    if (!enabled_) {
        return;
    }
    data_.delta = hasLastPosition_ ? sample.position - lastPosition_ : Vec2{};
    data_.position = sample.position;
    lastPosition_ = sample.position;
    hasLastPosition_ = true;

    GameObject* hit = sample.present ? Raycast(sample.position) : nullptr;
    hover_.Reset(hit);
    UpdateHover(hit);

    if (sample.down) {
        if (pressing_) {
            // A running press that is released in this sample and pressed again (still held at
            // its end) ended first; otherwise its release was never reported: end it without a
            // click.
            Release(hit, sample.up && sample.held);
        }
        Press(hit);
        if (sample.up && sample.held) {
            // That release belonged to the previous press.
            Drag();
            return;
        }
    }
    if (pressing_) {
        Drag();
    }
    if (sample.up && pressing_) {
        Release(hit, true);
    }
}

void EventSystem::UpdateHover(GameObject* hit) {
    if (updatingHover_) {
        return;  // asked from an enter/exit handler: the chains are being walked
    }
    updatingHover_ = true;
    nextChain_.clear();
    for (GameObject* o = hit; o != nullptr; o = o->parent()) {
        Tracked t;
        t.Reset(o);
        if (t.object != nullptr) {
            nextChain_.push_back(std::move(t));
        }
    }
    // Compares live entries only: a released object's address may already belong to a new one.
    const auto contains = [](const std::vector<Tracked>& chain, const GameObject* o) {
        return std::any_of(chain.begin(), chain.end(),
                           [o](const Tracked& t) { return t.get() == o; });
    };
    for (const Tracked& old : hoverChain_) {
        GameObject* o = old.get();
        if (o != nullptr && !contains(nextChain_, o)) {
            Refresh(hit);
            Deliver<IPointerExitHandler>(
                o, data_, [](IPointerExitHandler& h, PointerEventData& d) { h.OnPointerExit(d); });
        }
    }
    for (const Tracked& next : nextChain_) {
        GameObject* o = next.get();
        if (o != nullptr && !contains(hoverChain_, o)) {
            Refresh(hit);
            Deliver<IPointerEnterHandler>(
                o, data_,
                [](IPointerEnterHandler& h, PointerEventData& d) { h.OnPointerEnter(d); });
        }
    }
    hoverChain_.swap(nextChain_);
    updatingHover_ = false;
}

void EventSystem::Press(GameObject* hit) {
    pressing_ = true;
    dragging_ = false;
    data_.pressPosition = data_.position;
    data_.eligibleForClick = true;
    drag_.Reset(nullptr);
    GameObject* down = FindHandler<IPointerDownHandler>(hit);
    press_.Reset(down);
    Refresh(hit);
    Deliver<IPointerDownHandler>(
        down, data_, [](IPointerDownHandler& h, PointerEventData& d) { h.OnPointerDown(d); });
    if (down == nullptr) {
        press_.Reset(FindHandler<IPointerClickHandler>(hit));
    }
    drag_.Reset(FindHandler<IDragHandler>(hit));
}

void EventSystem::Drag() {
    GameObject* dragged = drag_.get();
    if (dragged == nullptr) {
        return;
    }
    GameObject* hit = hover_.get();
    if (!dragging_) {
        const Vec2 moved = data_.position - data_.pressPosition;
        if (moved.Length() < dragThreshold_) {
            return;
        }
        dragging_ = true;
        data_.eligibleForClick = false;
        Refresh(hit);
        Deliver<IBeginDragHandler>(
            dragged, data_, [](IBeginDragHandler& h, PointerEventData& d) { h.OnBeginDrag(d); });
        if (data_.pointerDrag == nullptr) {
            // Cancelled by a begin-drag handler.
            dragging_ = false;
            drag_.Reset(nullptr);
            return;
        }
        dragged = drag_.get();
    }
    if (dragged != nullptr && (data_.delta.x != 0.0f || data_.delta.y != 0.0f)) {
        Refresh(hit);
        Deliver<IDragHandler>(dragged, data_,
                              [](IDragHandler& h, PointerEventData& d) { h.OnDrag(d); });
    }
}

void EventSystem::Release(GameObject* hit, bool allowDropAndClick) {
    const bool wasDragging = dragging_;
    const bool eligible = data_.eligibleForClick && allowDropAndClick;
    // Over before the handlers run: one that cancels the pointer must not release it again.
    pressing_ = false;
    Refresh(hit);
    Deliver<IPointerUpHandler>(press_.get(), data_,
                               [](IPointerUpHandler& h, PointerEventData& d) { h.OnPointerUp(d); });
    // A drop needs something dropped: nothing is delivered once the dragged object is gone.
    if (wasDragging && allowDropAndClick && drag_.get() != nullptr) {
        Refresh(hit);
        Deliver<IDropHandler>(FindHandler<IDropHandler>(hit), data_,
                              [](IDropHandler& h, PointerEventData& d) { h.OnDrop(d); });
    }
    if (wasDragging) {
        Refresh(hit);
        Deliver<IEndDragHandler>(drag_.get(), data_,
                                 [](IEndDragHandler& h, PointerEventData& d) { h.OnEndDrag(d); });
    }
    GameObject* pressed = press_.get();
    if (eligible && !wasDragging && pressed != nullptr &&
        FindHandler<IPointerClickHandler>(hit) == pressed) {
        Refresh(hit);
        Deliver<IPointerClickHandler>(
            pressed, data_,
            [](IPointerClickHandler& h, PointerEventData& d) { h.OnPointerClick(d); });
    }
    pressing_ = false;
    dragging_ = false;
    data_.eligibleForClick = false;
    press_.Reset(nullptr);
    drag_.Reset(nullptr);
}

void EventSystem::CancelPointer() {
    if (pressing_) {
        Release(nullptr, false);
    }
    hover_.Reset(nullptr);
    UpdateHover(nullptr);
}

void EventSystem::enabled(bool value) {
    if (enabled_ == value) {
        return;
    }
    if (!value) {
        CancelPointer();
    }
    enabled_ = value;
}

}  // namespace engine
