#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/rect_transform.hpp"

namespace engine {

class Scene;

// A node of the scene: a name, a tag, an active flag, a rectangle placement, ordered children and
// the components it owns. Objects are created through Scene::CreateObject, GameObject::CreateChild
// or a template, and destroyed through Destroy (deferred to the end of the frame).
class GameObject {
  public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    [[nodiscard]] const std::string& name() const { return name_; }
    void name(std::string value);
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void tag(std::string value) { tag_ = std::move(value); }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    // Its own flag and every ancestor's; kept up to date as activations and parents change.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation changes reach the subtree at once: OnDisable/OnEnable (and a first Awake) run
    // before SetActive returns.
    void SetActive(bool active);

    [[nodiscard]] RectTransform& transform() { return transform_; }
    [[nodiscard]] const RectTransform& transform() const { return transform_; }
    [[nodiscard]] Scene& scene() const { return scene_; }

    [[nodiscard]] GameObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& children() const {
        return children_;
    }
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] GameObject& child(std::size_t index) const { return *children_.at(index); }
    [[nodiscard]] std::size_t siblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    GameObject& CreateChild(std::string name);
    // A child with a fixed size whose pivot sits at `anchoredPosition` from the parent's anchor
    // point `anchor` (both anchor corners equal): the usual way screens place their parts.
    GameObject& CreateChild(std::string name, Vec2 anchor, Vec2 anchoredPosition, Vec2 size);
    // Moves this object under another parent (nullptr: a root of the scene), keeping its local
    // placement.
    void SetParent(GameObject* parent);

    // A descendant by slash path relative to this object ("Top/CoinLabel"), or nullptr.
    [[nodiscard]] GameObject* Find(std::string_view path) const;
    // The first descendant (depth first, this object excluded) with the name, or nullptr.
    [[nodiscard]] GameObject* FindDeep(std::string_view name) const;
    // "Root/Child/Grandchild".
    [[nodiscard]] std::string Path() const;

    template <std::derived_from<Component> T, typename... Args>
    T& AddComponent(Args&&... args) {
        const ReferenceScope scope;
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        scope.Claim(ref, reinterpret_cast<const char*>(&ref), sizeof(T));
        // A class that inherits Component's empty Update is never listed for the update pass.
        // When the member cannot be named here (not public, overloaded) it counts as its own.
        ref.ownsUpdate_ = !requires {
            requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        };
        Attach(std::move(component));
        return ref;
    }

    // The first component that is a T, or nullptr. For a class that declares a ComponentKind,
    // only the components of that kind are looked at (an object without one answers at once).
    template <typename T>
    [[nodiscard]] T* GetComponent() const {
        if constexpr (requires { T::kKind; }) {
            if (!HasComponentOfKind(T::kKind)) {
                return nullptr;
            }
        }
        for (const auto& c : components_) {
            if constexpr (requires { T::kKind; }) {
                if (c->kind() != T::kKind) {
                    continue;
                }
            }
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                return typed;
            }
        }
        return nullptr;
    }

    // Whether one of the components is of the kind (enabled or not).
    [[nodiscard]] bool HasComponentOfKind(ComponentKind kind) const {
        return (kinds_ & static_cast<std::uint8_t>(kind)) != 0;
    }

    template <typename T>
    [[nodiscard]] T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : children_) {
            if (T* found = child->GetComponentInChildren<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    [[nodiscard]] T* GetComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_) {
            if (T* found = o->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                out.push_back(typed);
            }
        }
        for (const auto& child : children_) {
            child->GetComponentsInChildren(out);
        }
    }

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const {
        return components_;
    }

    // Persistent objects (roots only) survive Scene::Reload.
    [[nodiscard]] bool persistent() const { return persistent_; }
    void persistent(bool value) { persistent_ = value; }

    // True from the moment the object (or an ancestor) was handed to Destroy.
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }
    // A token that expires when the object (or an ancestor) is handed to Destroy, for references
    // that must not reach a destroyed object. Made on the first request, so an object nobody
    // refers to carries none; an already destroyed object answers an expired token.
    [[nodiscard]] std::weak_ptr<const void> Lifetime();

    // Layout bookkeeping. Set when something a layout of this object's children reads changed
    // since ClearChildrenLayoutChanged: a child came, went, moved in the order, changed its own
    // active flag, its size, anchors or pivot, or got, enabled or disabled a component.
    [[nodiscard]] bool childrenLayoutChanged() const { return childrenLayoutChanged_; }
    void ClearChildrenLayoutChanged() { childrenLayoutChanged_ = false; }
    // Tells the parent's layout that this child changed (see childrenLayoutChanged).
    void LayoutInputChanged() {
        if (parent_ != nullptr) {
            parent_->childrenLayoutChanged_ = true;
        }
    }

    // Visits this object and its descendants depth first, parents before children.
    template <typename F>
    void VisitDepthFirst(F&& visit) {
        visit(*this);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            children_[i]->VisitDepthFirst(visit);
        }
    }

  private:
    friend class Scene;
    friend class Component;

    // While a component is made, collects the reference fields made meanwhile; Claim hands the
    // ones lying inside the component to it.
    class ReferenceScope {
      public:
        ReferenceScope();
        ReferenceScope(const ReferenceScope&) = delete;
        ReferenceScope& operator=(const ReferenceScope&) = delete;
        ~ReferenceScope();
        void Claim(Component& component, const char* begin, std::size_t size) const;
    };

    // The first name of a slash path; `path` then holds what follows that name's slash (nothing
    // after the last name). A doubled, leading or trailing slash gives an empty name.
    [[nodiscard]] static std::string_view TakeName(std::string_view& path);
    // The first object named `name` among `objects` and below them, depth first, each before
    // its children; destroyed objects and what lies below them are left out.
    [[nodiscard]] static GameObject* FindDeepAmong(
        const std::vector<std::unique_ptr<GameObject>>& objects, std::string_view name);
    void Attach(std::unique_ptr<Component> component);
    // Sets activeInHierarchy_ of the subtree from its parent's; objects that become active list
    // their components with the scene. No hook runs.
    void RefreshActiveInHierarchy();
    // Delivers the activation state of the subtree after a change of activeSelf or parent.
    void PropagateActivation(bool nowActive);
    void MarkDestroyed();

    Scene& scene_;
    std::string name_;
    // The scene's index of objects by name (Scene::named_): the hash of the name and the
    // neighbours in its bucket.
    std::size_t nameHash_ = 0;
    GameObject* nextNamed_ = nullptr;
    GameObject* previousNamed_ = nullptr;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the scene adopts the object
    bool childrenLayoutChanged_ = true;
    // The scene's activation count when the object last became active in the hierarchy: a pass
    // leaves out objects that were not active when it began.
    std::uint64_t activeSince_ = 0;
    bool persistent_ = false;
    bool destroyed_ = false;
    std::uint8_t kinds_ = 0;                // the ComponentKind bits of the components
    std::shared_ptr<const void> lifetime_;  // see Lifetime
    GameObject* parent_ = nullptr;
    RectTransform transform_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Marks an object (and its subtree) for destruction at the end of the frame.
void Destroy(GameObject& object);

// Counts the changes that can alter what an object takes from the components above it: an
// object moved to another parent, a component of a ComponentKind was added, enabled or disabled,
// or such a component changed a setting its descendants read (it calls InheritedStateChanged).
// An answer computed from an object's ancestors stays true while the count stays.
[[nodiscard]] std::uint64_t InheritedStateVersion();
void InheritedStateChanged();

// Counts the changes of the hierarchy's shape: an object came, went, moved among its siblings or
// to another parent, changed its own active flag or was handed to Destroy, or a Canvas came, was
// enabled or disabled, or changed its sorting. An answer computed from which objects exist, their
// order, activity and layers (the UI's drawing layers, the scene's update list) stays true while
// the count stays. One count for every scene: a change anywhere moves it.
[[nodiscard]] std::uint64_t HierarchyVersion();
void HierarchyChanged();

}  // namespace engine
