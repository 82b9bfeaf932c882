#pragma once

#include <cstddef>
#include <memory>

#include "engine/scene/game_object.hpp"

namespace engine {

// A reference to a component that reads as empty once the component was handed to Destroy, so a
// holder never reaches freed memory across frames. As a component's field it is one of the
// references a screen check walks (see ReferenceField).
template <typename T>
class WeakRef : public ReferenceField {
  public:
    WeakRef() = default;
    explicit WeakRef(OptionalReference tag) : ReferenceField(tag) {}
    WeakRef(T* target) { Reset(target); }  // NOLINT: implicit from a plain pointer on purpose

    void Reset(T* target = nullptr) {
        target_ = target;
        life_ = target != nullptr ? AsComponent(target)->Lifetime() : std::weak_ptr<const void>{};
    }
    [[nodiscard]] T* get() const { return life_.expired() ? nullptr : target_; }
    [[nodiscard]] T* operator->() const { return get(); }
    [[nodiscard]] T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const WeakRef& ref, std::nullptr_t) { return ref.get() == nullptr; }

  private:
    static const Component* AsComponent(const T* t) { return t; }
    T* target_ = nullptr;
};

// An invisible component that gives an object without behaviour a lifetime token.
class LifetimeAnchor final : public Component {};

// A reference to a scene object that reads as empty once the object was handed to Destroy (a
// screen check walks it as WeakRef). It borrows the lifetime token of one of the object's
// components (all of them expire together), adding a LifetimeAnchor to an object that has none.
class WeakObject : public ReferenceField {
  public:
    WeakObject() = default;
    explicit WeakObject(OptionalReference tag) : ReferenceField(tag) {}
    WeakObject(GameObject* object) { Reset(object); }  // NOLINT: implicit on purpose

    void Reset(GameObject* object = nullptr) {
        object_ = object;
        life_.reset();
        if (object == nullptr) {
            return;
        }
        if (object->components().empty()) {
            object->AddComponent<LifetimeAnchor>();
        }
        life_ = object->components().front()->Lifetime();
    }
    [[nodiscard]] GameObject* get() const { return life_.expired() ? nullptr : object_; }
    [[nodiscard]] GameObject* operator->() const { return get(); }
    [[nodiscard]] GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const WeakObject& ref, std::nullptr_t) { return ref.get() == nullptr; }

  private:
    GameObject* object_ = nullptr;
};

}  // namespace engine
