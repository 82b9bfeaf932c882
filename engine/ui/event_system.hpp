#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/signal.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine {

// The primary pointer as the frame loop hands it to the event system, in design coordinates.
// `down`/`up`: pressed/released during this frame (both may be set for a tap shorter than a
// frame); `held`: pressed at the end of the frame (informational: a press lasts from its down to
// its up, whatever `held` says in between). `present` false means there is no pointer over the
// screen (a lifted finger, a mouse outside the window): nothing is hovered.
struct PointerSample {
    Vec2 position{};
    bool down = false;
    bool held = false;
    bool up = false;
    bool present = true;
};

// What a handler learns about the pointer. The object pointers are valid during the call only;
// do not keep them.
struct PointerEventData {
    Vec2 position{};
    Vec2 delta{};  // movement since the previous frame
    Vec2 pressPosition{};
    GameObject* pointerPress = nullptr;  // the object that received pointer down (or will click)
    GameObject* pointerDrag = nullptr;   // the object being (or able to be) dragged
    GameObject* pointerEnter = nullptr;  // the object of the graphic under the pointer
    bool dragging = false;
    bool eligibleForClick = false;
    // Informational: a handler marks the event as consumed; the event system clears the mark
    // before every delivery.
    bool used = false;
    void Use() { used = true; }
    // From a begin-drag handler: no drag happens for this press (no drag, drop or end drag
    // follows), and the press can no longer click.
    void CancelDrag() { pointerDrag = nullptr; }
};

// Handler interfaces, mixed into components. An event goes to the first object, from the object
// under the pointer up through its ancestors, with an active and enabled component implementing
// the handler; every such component on that object receives it, in component order.
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IDropHandler {
  public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};

// Routes the primary pointer to scene objects. A plain object owned by the frame loop, which
// calls Process with that frame's pointer before the scene's Start/Update phase. Process may also
// be called once per pointer change, in the order the changes happened (so that a release and a
// new press inside one frame keep their order). A sample with both `down` and `up` is a press
// followed by its release, unless a press was running and the sample ends held: then it is that
// press's release followed by a new press (both at the sample's position).
//
// Per frame, in this order:
//  1. hit test: the topmost graphic under the pointer (see Raycast);
//  2. exit, then enter, for the objects that the pointer left / reached (every object on the
//     path from the hit object to the root counts as hovered; deepest first);
//  3. on a press: pointer down; the drag candidate is the first drag handler above the hit;
//  4. while held: begin drag once the pointer is kDragThreshold from the press position, then
//     drag on every frame the pointer moves;
//  5. on a release: pointer up on the pressed object, then drop on the object under the pointer
//     (if a drag was running and the dragged object still exists), then end drag on the dragged
//     object, then click on the pressed object (only if no drag ran and the release is over the
//     object that was pressed).
// The hit of step 1 serves the whole frame. Every delivery first checks that its object was not
// destroyed by an earlier handler, so a handler may destroy any object, the next target included.
class EventSystem {
  public:
    static constexpr float kDragThreshold = 10.0f;  // design pixels

    explicit EventSystem(Scene& scene);
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    void Process(const PointerSample& sample);

    // The object of the topmost graphic containing the point: layers in reverse draw order,
    // within a layer the last visible graphic in draw order, among graphics that are active and
    // enabled, have raycastTarget on, lie inside their masks, and whose CanvasGroups all block
    // raycasts. Opacity does not matter: a fully transparent graphic with raycastTarget on still
    // catches the pointer (an invisible blocker). nullptr when nothing is hit.
    [[nodiscard]] GameObject* Raycast(Vec2 point);

    // The hit object of the last Process (nullptr when none, or when it was destroyed since).
    [[nodiscard]] GameObject* hovered() const;
    [[nodiscard]] bool IsPointerOverGameObject() const { return hovered() != nullptr; }
    [[nodiscard]] bool pressing() const { return pressing_; }
    [[nodiscard]] bool dragging() const { return dragging_; }

    [[nodiscard]] float dragThreshold() const { return dragThreshold_; }
    void dragThreshold(float pixels) { dragThreshold_ = pixels; }

    // Ends a running press at once: pointer up and, when dragging, end drag (no drop, no click),
    // and exits everything hovered. For an application pause or a lost pointer. Handlers may call
    // it (and `enabled(false)`); Process itself must not be called from a handler.
    void CancelPointer();

    // While disabled, Process ignores the pointer; disabling cancels a running press.
    [[nodiscard]] bool enabled() const { return enabled_; }
    void enabled(bool value);

  private:
    // A scene object held across frames: empty once the object was handed to Destroy.
    struct Tracked {
        GameObject* object = nullptr;
        std::weak_ptr<const void> life;
        void Reset(GameObject* o);
        [[nodiscard]] GameObject* get() const;
    };

    void UpdateHover(GameObject* hit);
    void Press(GameObject* hit);
    void Drag();
    void Release(GameObject* hit, bool allowDropAndClick);
    void Refresh(GameObject* hit);

    Scene& scene_;
    UiLayers layers_;
    PointerEventData data_;
    Tracked hover_;
    Tracked press_;
    Tracked drag_;
    std::vector<Tracked> hoverChain_;  // deepest first
    std::vector<Tracked> nextChain_;
    Vec2 lastPosition_{};
    bool hasLastPosition_ = false;
    bool pressing_ = false;
    bool dragging_ = false;
    bool enabled_ = true;
    bool updatingHover_ = false;
    float dragThreshold_ = kDragThreshold;
};

// Listener lists for the pointer events of its object, for behaviour attached from outside
// (press feedback on a button). Not a drag handler, so it never takes a drag away from a scroll
// view above it.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
  public:
    Signal<PointerEventData&> onPointerDown;
    Signal<PointerEventData&> onPointerUp;
    Signal<PointerEventData&> onPointerClick;
    Signal<PointerEventData&> onPointerEnter;
    Signal<PointerEventData&> onPointerExit;

    void OnPointerDown(PointerEventData& data) override { onPointerDown.Emit(data); }
    void OnPointerUp(PointerEventData& data) override { onPointerUp.Emit(data); }
    void OnPointerClick(PointerEventData& data) override { onPointerClick.Emit(data); }
    void OnPointerEnter(PointerEventData& data) override { onPointerEnter.Emit(data); }
    void OnPointerExit(PointerEventData& data) override { onPointerExit.Emit(data); }
};

}  // namespace engine
