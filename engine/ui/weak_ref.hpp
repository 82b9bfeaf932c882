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

// A reference to a scene object that reads as empty once the object was handed to Destroy (a
// screen check walks it as WeakRef). It holds the object's own lifetime token, so referring to an
// object adds nothing to what the frame loop visits.
class WeakObject : public ReferenceField {
  public:
    WeakObject() = default;
    explicit WeakObject(OptionalReference tag) : ReferenceField(tag) {}
    WeakObject(GameObject* object) { Reset(object); }  // NOLINT: implicit on purpose

    void Reset(GameObject* object = nullptr) {
        object_ = object;
        life_ = object != nullptr ? object->Lifetime() : std::weak_ptr<const void>{};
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
