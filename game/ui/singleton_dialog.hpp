#pragma once

#include <string>

#include "engine/log/log.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/type_name.hpp"
#include "game/ui/dialog_manager.hpp"

namespace wumble {

// A dialog made on first use from the stored template named after its class (TypeName<T>()),
// created under "DialogCanvas" with the T component on the template's root. T derives from
// SingletonDialog<T, Base>; Base is the component class the dialog builds on (engine::Component, or
// BaseUI for queued dialogs).
//
// Ordering: once "DialogCanvas" has at least four children, the new dialog moves to the place
// (children − 4), so that the last three children (the dialogs meant to stay on top) stay above it.
template <class T, class Base = engine::Component>
class SingletonDialog : public Base {
  public:
    // The dialog, created (hidden) on first use and again after it was destroyed. nullptr, with
    // a log line, when there is no scene, no template of that name, or the template lacks T.
    static T* Instance() {
        if (T* alive = instance_.get()) {
            return alive;
        }
        engine::Scene* scene = engine::Scene::Current();
        const std::string name = TypeName<T>();
        if (scene == nullptr || !scene->HasTemplate(name)) {
            engine::log::Error("SingletonDialog: no template " + name);
            return nullptr;
        }
        engine::GameObject& canvas = EnsureDialogCanvas(*scene);
        engine::GameObject* object = scene->Instantiate(name, &canvas);
        T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
        if (component == nullptr) {
            engine::log::Error("SingletonDialog: template " + name + " has no " + name);
            if (object != nullptr) {
                engine::Destroy(*object);
            }
            return nullptr;
        }
        if (canvas.childCount() >= 4) {
            object->SetSiblingIndex(canvas.childCount() - 4);
        }
        object->SetActive(false);
        instance_.Reset(component);
        return component;
    }

    [[nodiscard]] static bool HasInstance() { return instance_.get() != nullptr; }

    // Activates the dialog's object.
    void Show() { this->gameObject().SetActive(true); }

  private:
    static inline engine::WeakRef<T> instance_;
};

}  // namespace wumble
