#pragma once

#include "engine/scene/component.hpp"
#include "engine/scene/game_object.hpp"

namespace wumble {

// A scene component that exists once and survives scene loads. The first copy to wake becomes
// `instance` and, when its object is a root, marks it persistent; a copy that wakes while a live
// instance exists destroys its own object at once and stays inert (duplicate()). An instance
// handed to Destroy no longer counts as live, so a copy made in its place takes over.
//
//   class SoundManager : public PersistentSingleton<SoundManager> {
//     protected:
//       void AwakeInstance() override;    // the instance's Awake
//       void DestroyInstance() override;  // its OnDestroy
//   };
template <class T>
class PersistentSingleton : public engine::Component {
  public:
    // The live copy; nullptr when none exists.
    static inline T* instance = nullptr;

    void Awake() final {
        if (instance != nullptr && instance != this && !instance->IsDestroyed()) {
            duplicate_ = true;
            engine::Destroy(gameObject());
            return;
        }
        instance = static_cast<T*>(this);
        if (gameObject().parent() == nullptr) {
            gameObject().persistent(true);
        }
        AwakeInstance();
    }

    void OnDestroy() final {
        if (duplicate_) {
            return;
        }
        if (instance == this) {
            instance = nullptr;
        }
        DestroyInstance();
    }

  protected:
    PersistentSingleton() = default;

    // Awake and OnDestroy of the copy that became the instance; a duplicate gets neither.
    virtual void AwakeInstance() {}
    virtual void DestroyInstance() {}

    // This copy found a live instance when it woke and destroyed itself.
    [[nodiscard]] bool duplicate() const { return duplicate_; }

  private:
    bool duplicate_ = false;
};

}  // namespace wumble
