#pragma once

#include "engine/scene/component.hpp"

namespace wumble {

// The base of a scene component that the game reaches through `T::instance` while it lives (a
// page the scene holds once: the task page, the achievement page, the quest panel).
//
//   class TaskUI : public SceneInstance<TaskUI> { ... };
//
// Awake publishes the component, so the latest one made answers; a component that keeps the
// first one instead publishes itself in its own Awake. The pointer is cleared when the component
// it names is destroyed, and only then, so it never points to a destroyed component and the
// destruction of a component that is not published leaves it alone. A derived Awake or OnDestroy
// that does more calls these too.
template <class T>
class SceneInstance : public engine::Component {
  public:
    static inline T* instance = nullptr;

    void Awake() override { instance = static_cast<T*>(this); }

    void OnDestroy() override {
        if (instance == this) {
            instance = nullptr;
        }
    }
};

}  // namespace wumble
