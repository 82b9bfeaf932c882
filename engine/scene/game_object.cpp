/*
 * Keeps a tree of scene objects and their components consistent while objects are activated,
 * moved, renamed and destroyed. An activation change takes two passes: the first settles the flags
 * of the subtree, the second calls the hooks, so that hooks read settled flags. Parents own their
 * children and the scene owns the roots; the scene is also told what to list, index or queue.
 * Marking a subtree destroyed expires its lifetime tokens, and lookups pass it by while its
 * objects still exist.
 */
#include "engine/scene/game_object.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/scene/scene.hpp"

namespace engine {

namespace {

// Both counters start at 1 and are only incremented, so a remembered 0 reads as out of date. They
// are plain integers, so changes must come from one thread.
std::uint64_t g_inheritedStateVersion = 1;
std::uint64_t g_hierarchyVersion = 1;

// The reference fields made while components are being added, in the order they were made.

struct FieldCollector {
    // Counts nested scopes; fields are collected only while it is above 0.
    int depth = 0;
    std::vector<ReferenceField*> made;
};

FieldCollector& Collector() {
    thread_local FieldCollector collector;
    return collector;
}

}  // namespace

// A field made outside a ReferenceScope stays unregistered. The stored pointer is only compared by
// address until Claim finds it inside a component.
void ReferenceField::Register() {
    FieldCollector& collector = Collector();
    if (collector.depth > 0) {
        collector.made.push_back(this);
    }
}

GameObject::ReferenceScope::ReferenceScope() {
    ++Collector().depth;
}

// Only the outermost scope clears the list: going from depth 2 to 1 keeps the fields that the
// outer scope has yet to claim.
GameObject::ReferenceScope::~ReferenceScope() {
    FieldCollector& collector = Collector();
    if (--collector.depth == 0) {
        collector.made.clear();
    }
}

void GameObject::ReferenceScope::Claim(Component& component, const char* begin,
                                       std::size_t size) const {
    // The range is half open: 64 bytes from address 1000 cover 1000 to 1063. The std comparison
    // objects order unrelated pointers consistently, which the built-in operators do not promise.
    const auto inside = [begin, size](const ReferenceField* field) {
        const auto* at = reinterpret_cast<const char*>(field);
        return std::less_equal<>()(begin, at) && std::less<>()(at, begin + size);
    };
    auto& made = Collector().made;
    // Linked from the last made to the first, so the list reads in declaration order.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (inside(*it)) {
            (*it)->nextField_ = component.references_;
            component.references_ = *it;
        }
    }
    // Claimed fields leave the list; the others stay for the component of an enclosing scope.
    std::erase_if(made, inside);
}

RectTransform& Component::transform() const {
    return owner_->transform();
}

void Component::enabled(bool value) {
    if (enabled_ == value) {
        return;
    }
    enabled_ = value;
    if (owner_ != nullptr) {
        owner_->LayoutInputChanged();  // a LayoutElement decides whether its object is laid out
    }
    if (kind_ != ComponentKind::None) {
        InheritedStateChanged();  // a CanvasGroup decides what its descendants may do
    }
    if (kind_ == ComponentKind::Canvas) {
        HierarchyChanged();  // a disabled Canvas hides its subtree
    }
    // From here on hooks may run. A component without an owner, not yet awoken or on an inactive
    // object only has its flag changed.
    if (owner_ == nullptr || IsDestroyed() || !awoken_ || !owner_->activeInHierarchy()) {
        return;
    }
    if (value) {
        owner_->scene().AwakenAndEnable(*this);
    } else if (enabledCalled_) {
        // Cleared before the hook, so a nested disable or deactivation from inside OnDisable does
        // not call it again. Routines keep running here; only deactivating the object stops them.
        enabledCalled_ = false;
        OnDisable();
    }
}

// The component holds the only shared owner, so resetting it in MarkDestroyed expires the tokens
// handed out. The char is never read.
std::weak_ptr<const void> Component::Lifetime() const {
    if (destroyed_) {
        return {};
    }
    if (lifetime_ == nullptr) {
        lifetime_ = std::make_shared<char>(0);
    }
    return lifetime_;
}

Runtime* Component::runtime() const {
    return owner_->scene().runtime();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && owner_->activeInHierarchy();
}

void Component::ListRoutinesOnStart() {
    routines_.SetStartListener(&Component::RoutineStarted, this);
}

void Component::RoutineStarted(void* component) {
    auto& c = *static_cast<Component*>(component);
    // A routine started in a constructor has no owner yet; Attach lists the component later, when
    // it finds the runner's count above zero.
    if (c.owner_ != nullptr && !c.listedForRoutines_ && !c.IsDestroyed()) {
        c.owner_->scene().ListRoutines(c);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return routines_.Start(std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    routines_.Stop(handle);
}

void Component::StopAllRoutines() {
    routines_.StopAll();
}

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    scene_.Unindex(*this);
}

void GameObject::name(std::string value) {
    // Unindex runs while name_ still holds the old name, and Index once it holds the new one.
    scene_.Unindex(*this);
    name_ = std::move(value);
    scene_.Index(*this);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    const bool wasActive = activeInHierarchy_;
    activeSelf_ = active;
    HierarchyChanged();
    LayoutInputChanged();
    RefreshActiveInHierarchy();
    // Under an inactive parent, SetActive(true) changes activeSelf_ but not activeInHierarchy_, so
    // no hook runs.
    if (wasActive != activeInHierarchy_) {
        PropagateActivation(activeInHierarchy_);
    }
}

void GameObject::RefreshActiveInHierarchy() {
    const bool active = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
    if (active == activeInHierarchy_) {
        return;  // the subtree below already agrees with this object
    }
    activeInHierarchy_ = active;
    if (active) {
        // Later activations get higher numbers, and a parent comes before its children: with the
        // counter at 7, the parent gets 8 and its first active child 9.
        activeSince_ = ++scene_.activations_;
        if (!destroyed_) {
            for (const auto& c : components_) {
                scene_.ListComponent(*c);
            }
        }
    }
    for (const auto& child : children_) {
        child->RefreshActiveInHierarchy();
    }
}

void GameObject::PropagateActivation(bool nowActive) {
    if (destroyed_) {
        return;
    }
    // Components may add components or children from their hooks: index loops see them, and the
    // hooks are idempotent through the component's flags.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // The reference survives growth of the vector, because the component itself sits behind a
        // unique_ptr.
        Component& c = *components_[i];
        if (nowActive) {
            scene_.AwakenAndEnable(c);
        } else {
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
            c.routines_.StopAll();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        GameObject& child = *children_[i];
        // A child switched off by itself was inactive before and stays so, hence its subtree has
        // nothing to hear.
        if (child.activeSelf_) {
            child.PropagateActivation(nowActive);
        }
    }
}

std::size_t GameObject::siblingIndex() const {
    const auto& list = parent_ != nullptr ? parent_->children_ : scene_.roots_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
    auto& list = parent_ != nullptr ? parent_->children_ : scene_.roots_;
    const std::size_t from = siblingIndex();
    // The object is in the list, so the size is at least 1. With four siblings, index 9 becomes 3.
    index = std::min(index, list.size() - 1);
    if (from == index) {
        return;
    }
    auto moved = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    // The index counts in the finished list: moving A to 2 in A B C D leaves B C D after the
    // erase, then B C A D.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
    HierarchyChanged();
    LayoutInputChanged();
    scene_.Reordered();
}

void GameObject::SetAsLastSibling() {
    const auto& list = parent_ != nullptr ? parent_->children_ : scene_.roots_;
    SetSiblingIndex(list.size() - 1);
}

GameObject& GameObject::CreateChild(std::string name) {
    return scene_.CreateObject(std::move(name), this);
}

GameObject& GameObject::CreateChild(std::string name, Vec2 anchor, Vec2 anchoredPosition,
                                    Vec2 size) {
    GameObject& child = CreateChild(std::move(name));
    child.transform_.anchors(anchor, anchor);
    child.transform_.anchoredPosition(anchoredPosition);
    child.transform_.size(size);
    return child;
}

// A null parent makes the object a root. Hooks run last, when it already hangs in its new place.
void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_ || parent == this) {
        return;
    }
    for (const GameObject* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) {
            return;  // would make a cycle
        }
    }
    const bool wasActive = activeInHierarchy_;
    scene_.Adopt(scene_.Detach(*this), parent);
    scene_.Reordered();
    InheritedStateChanged();
    if (wasActive != activeInHierarchy_) {
        PropagateActivation(activeInHierarchy_);
    }
}

// Splits off the first name: "Menu/Play/Icon" gives "Menu" and leaves "Play/Icon"; the last name
// leaves an empty path.
std::string_view GameObject::TakeName(std::string_view& path) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    return name;
}

// An empty path gives the object itself, and empty segments are skipped, so "A//B" equals "A/B".
// The first child with a matching name is taken without backtracking: if only a second "A" holds
// "B", the result is nullptr.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const std::string_view segment = TakeName(path);
        if (segment.empty()) {
            continue;
        }
        const GameObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (!child->destroyed_ && child->name_ == segment) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
    }
    return const_cast<GameObject*>(current);
}

GameObject* GameObject::FindDeep(std::string_view name) const {
    return FindDeepAmong(children_, name);
}

// Searches depth first, so a match deep under the first object wins over a later sibling of the
// same name.
GameObject* GameObject::FindDeepAmong(const std::vector<std::unique_ptr<GameObject>>& objects,
                                      std::string_view name) {
    for (const auto& object : objects) {
        if (object->destroyed_) {
            continue;
        }
        if (object->name_ == name) {
            return object.get();
        }
        if (GameObject* found = FindDeepAmong(object->children_, name)) {
            return found;
        }
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* p = parent_; p != nullptr; p = p->parent_) {
        path = p->name_ + "/" + path;
    }
    return path;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    // Kinds are single bits, so Graphic (1) and RectMask (8) together give 9, and None adds
    // nothing.
    kinds_ |= static_cast<std::uint8_t>(c.kind_);
    components_.push_back(std::move(component));
    LayoutInputChanged();
    if (c.kind_ != ComponentKind::None) {
        InheritedStateChanged();
    }
    if (c.kind_ == ComponentKind::Canvas) {
        HierarchyChanged();  // a Canvas may start a drawing layer
    }
    // A component added to a destroyed object is owned but gets no listing and no Awake.
    if (destroyed_) {
        c.destroyed_ = true;
        return;
    }
    if (activeInHierarchy_) {
        scene_.ListComponent(c);
    }
    if (c.routines_.Count() != 0) {
        scene_.ListRoutines(c);
    }
    scene_.QueueAwake(c);
}

std::weak_ptr<const void> GameObject::Lifetime() {
    if (destroyed_) {
        return {};
    }
    if (lifetime_ == nullptr) {
        lifetime_ = std::make_shared<char>(0);
    }
    return lifetime_;
}

// Marks the subtree at once, so tokens expire before the memory goes. The counters rise once per
// object or more, so compare versions for difference, not by how far they moved.
void GameObject::MarkDestroyed() {
    destroyed_ = true;
    HierarchyChanged();
    LayoutInputChanged();
    lifetime_.reset();
    for (auto& c : components_) {
        c->destroyed_ = true;
        c->lifetime_.reset();
    }
    for (auto& child : children_) {
        child->MarkDestroyed();
    }
}

std::uint64_t InheritedStateVersion() {
    return g_inheritedStateVersion;
}

void InheritedStateChanged() {
    ++g_inheritedStateVersion;
}

std::uint64_t HierarchyVersion() {
    return g_hierarchyVersion;
}

void HierarchyChanged() {
    ++g_hierarchyVersion;
}

void Destroy(GameObject& object) {
    // Marking reaches descendants, so destroying a child after its parent was marked queues
    // nothing.
    if (object.IsDestroyed()) {
        return;
    }
    object.scene().QueueDestroy(object);
}

}  // namespace engine
