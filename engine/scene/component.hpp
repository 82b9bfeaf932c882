#pragma once

#include <memory>
#include <string>

#include "engine/routine/routine.hpp"

namespace engine {

class GameObject;
class RectTransform;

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
class Component {
  public:
    Component() = default;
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
    [[nodiscard]] RectTransform& transform() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void enabled(bool value);
    // Enabled and its object active in the hierarchy.
    [[nodiscard]] bool isActiveAndEnabled() const;
    // True from the moment its object was handed to Destroy.
    [[nodiscard]] bool IsDestroyed() const { return lifetime_ == nullptr; }
    // A token that expires when the component is destroyed (handed to Destroy), for callbacks
    // that must not reach a destroyed listener.
    [[nodiscard]] std::weak_ptr<const void> Lifetime() const { return lifetime_; }

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    [[nodiscard]] RoutineRunner& routines() { return routines_; }

  private:
    friend class GameObject;
    friend class Scene;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered without a matching OnDisable
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>(0);
    RoutineRunner routines_;
};

}  // namespace engine
