#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/routine/routine.hpp"

namespace engine {

class Component;
class GameObject;
class Runtime;
class RectTransform;

// Marks a reference field that a built screen may leave empty (see ReferenceField).
struct OptionalReference {
    explicit OptionalReference() = default;
};
inline constexpr OptionalReference kOptionalReference{};

// The base of a component's fields that refer to another part of the scene (WeakRef,
// WeakObject). Such a field made while its component is being added (as a member, so lying inside
// the component) registers with the component, so that a check can walk the references of a
// built screen and name the ones left unset. A field that may stay empty is made with
// kOptionalReference. Assigning a field changes what it refers to, never where it is registered.
class ReferenceField {
  public:
    // Refers to something that was not handed to Destroy.
    [[nodiscard]] bool isSet() const { return !life_.expired(); }
    [[nodiscard]] bool optional() const { return optional_; }

  protected:
    ReferenceField() { Register(); }
    explicit ReferenceField(OptionalReference) : optional_(true) { Register(); }
    ReferenceField(const ReferenceField& other) : life_(other.life_), optional_(other.optional_) {
        Register();
    }
    ReferenceField& operator=(const ReferenceField& other) {
        life_ = other.life_;
        return *this;
    }
    ~ReferenceField() = default;

    // Expires when the target is destroyed; empty while nothing is referred to.
    std::weak_ptr<const void> life_;

  private:
    friend class Component;
    friend class GameObject;
    void Register();

    const ReferenceField* nextField_ = nullptr;
    bool optional_ = false;
};

// The component classes that the UI walk looks up on every object each frame. Such a class
// declares its kind (`static constexpr ComponentKind kKind`) and hands it to the Component
// constructor, and its object keeps the set of kinds it carries, so that GetComponent of it
// answers an object without one at once and casts nothing on the others. Every other component
// is of kind None. One bit each.
enum class ComponentKind : std::uint8_t {
    None = 0,
    Graphic = 1U << 0U,
    Canvas = 1U << 1U,
    CanvasGroup = 1U << 2U,
    RectMask = 1U << 3U,
    LayoutElement = 1U << 4U,
};

// Behaviour attached to a GameObject, which owns it.
//
// Lifecycle, in the order the engine calls it:
//  - Awake: once, when the component exists and its object is first active in the hierarchy
//    (for template instances: after the whole tree is built).
//  - OnEnable: each time it becomes enabled and active in the hierarchy (right after Awake).
//  - Start: once, before its first Update, at the start of the next frame.
//  - Update: each frame while enabled and active, in hierarchy order.
//  - OnDisable: each time it stops being enabled-and-active, and before OnDestroy.
//  - OnDestroy: once, when its object is destroyed (at the end of the frame of the Destroy call).
// Application hooks reach every active component. Routines started by a component run while its
// object is active and end when the object is deactivated or destroyed.
//
// A frame costs what its components do: the scene lists the components whose class has an Update
// of its own and the ones holding routines as objects come, go and change their activation, so an
// object whose components have neither costs nothing per frame.
class Component {
  public:
    Component() { ListRoutinesOnStart(); }
    // For the classes that declare a ComponentKind (see there).
    explicit Component(ComponentKind kind) : kind_(kind) { ListRoutinesOnStart(); }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }
    [[nodiscard]] ComponentKind kind() const { return kind_; }
    [[nodiscard]] RectTransform& transform() const;
    // The frame loop that drives the component's scene (Scene::runtime); nullptr when none does.
    [[nodiscard]] Runtime* runtime() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void enabled(bool value);
    // Enabled and its object active in the hierarchy.
    [[nodiscard]] bool isActiveAndEnabled() const;
    // True from the moment its object was handed to Destroy.
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }
    // A token that expires when the component is destroyed (handed to Destroy), for callbacks
    // that must not reach a destroyed listener. Made on the first request, so a component nobody
    // refers to carries none; a destroyed component answers an expired token.
    [[nodiscard]] std::weak_ptr<const void> Lifetime() const;

    // Visits the reference fields the component declares, in declaration order.
    template <typename F>
    void ForEachReference(F&& visit) const {
        for (const ReferenceField* f = references_; f != nullptr; f = f->nextField_) {
            visit(*f);
        }
    }

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    [[nodiscard]] RoutineRunner& routines() { return routines_; }

  private:
    friend class GameObject;
    friend class Scene;

    // The routine runner reports each started routine, so that the scene lists the component for
    // its routine passes.
    void ListRoutinesOnStart();
    static void RoutineStarted(void* component);

    GameObject* owner_ = nullptr;
    ComponentKind kind_ = ComponentKind::None;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered without a matching OnDisable
    // Its class overrides Update (decided by GameObject::AddComponent; true when it cannot tell).
    bool ownsUpdate_ = true;
    bool listedForUpdate_ = false;    // in the scene's update list
    bool listedForRoutines_ = false;  // in the scene's routine list
    bool queuedForStart_ = false;     // in the scene's list of pending Starts
    const ReferenceField* references_ = nullptr;
    bool destroyed_ = false;
    mutable std::shared_ptr<const void> lifetime_;  // see Lifetime
    RoutineRunner routines_;
};

}  // namespace engine
