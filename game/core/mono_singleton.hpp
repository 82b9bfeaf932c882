#pragma once

#include <memory>
#include <stdexcept>

#include "engine/scene/component.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/type_name.hpp"

namespace wumble {

// A singleton that is a component on its own persistent scene object (named after the type), so
// it survives scene reloads. Instance() makes a new one when the object was never made or has
// been destroyed since. Main thread only; needs a current scene.
//
//   class TimeManager : public MonoSingleton<TimeManager> { ... };
template <class T>
class MonoSingleton : public engine::Component {
  public:
    static T& Instance() {
        if (instance_ == nullptr || lifetime_.expired()) {
            DestoryInstance();
            CreateInstance();
        }
        return *instance_;
    }

    // Creates the object and the component unless a live one exists.
    static void CreateInstance() {
        if (instance_ != nullptr && !lifetime_.expired()) {
            return;
        }
        engine::Scene* scene = engine::Scene::Current();
        if (scene == nullptr) {
            throw std::logic_error(TypeName<T>() + " needs a scene to live in");
        }
        engine::GameObject& object = scene->CreateObject(TypeName<T>());
        object.persistent(true);
        T& component = object.AddComponent<T>();
        instance_ = &component;
        lifetime_ = component.Lifetime();
    }

    // Forgets the component and destroys its object if it still exists.
    static void DestoryInstance() {
        T* instance = instance_;
        const bool alive = !lifetime_.expired();
        instance_ = nullptr;
        lifetime_.reset();
        if (instance != nullptr && alive) {
            engine::Destroy(instance->gameObject());
        }
    }

    [[nodiscard]] static bool HasInstance() { return instance_ != nullptr && !lifetime_.expired(); }

  private:
    static inline T* instance_ = nullptr;
    static inline std::weak_ptr<const void> lifetime_;
};

}  // namespace wumble
