/*
 * Owns the root objects and drives the life of everything below them: creation, lookup by name,
 * the Awake, OnEnable, Start and Update hooks, routines, and release. New components awaken at
 * once, or when the outermost template is complete, and then wait in a queue for RunStarts.
 * Updates and routines run from lists kept in hierarchy order, and each pass works on a copy that
 * ReleaseObject can blank out. Destruction has two steps: objects are marked first and freed
 * later, and the cleanup of the queues relies on that mark.
 */
#include "engine/scene/scene.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace engine {

namespace {
// The scene constructed last; each scene keeps the one before it in previous_ and puts it back on
// destruction.
Scene* g_current = nullptr;
}

Scene::Scene() : previous_(g_current) {
    g_current = this;
}

Scene::~Scene() {
    // Tear down as a reload would, persistent objects included.
    while (!roots_.empty()) {
        // The emptiness test is repeated after each release, so a root created by a hook during
        // the teardown is released too.
        GameObject& root = *roots_.back();
        if (!root.destroyed_) {
            root.MarkDestroyed();
        }
        ReleaseObject(root);
    }
    if (g_current == this) {
        g_current = previous_;
    }
}

Scene* Scene::Current() {
    return g_current;
}

void Scene::Index(GameObject& object) {
    // Grows before there would be more objects than buckets: the first object makes 64, the 65th
    // makes 128. The count stays a power of two, which the masks in Link, Unindex and ForEachNamed
    // depend on.
    if (namedCount_ + 1 > named_.size()) {
        // Twice the buckets: every object moves to the bucket its kept hash now points at.
        std::vector<GameObject*> old = std::exchange(
            named_, std::vector<GameObject*>(std::max<std::size_t>(64, named_.size() * 2)));
        // Link counts each object again as it is moved over.
        namedCount_ = 0;
        for (GameObject* head : old) {
            for (GameObject* o = head; o != nullptr;) {
                // Read before Link, which overwrites nextNamed_ with the new bucket's chain.
                GameObject* after = o->nextNamed_;
                Link(*o);
                o = after;
            }
        }
    }
    object.nameHash_ = std::hash<std::string_view>{}(object.name_);
    Link(object);
}

void Scene::Link(GameObject& object) {
    // The mask keeps the low bits of the hash: with 64 buckets a hash of 130 lands in bucket 2.
    // New objects go to the front, so a chain says nothing about hierarchy order.
    GameObject*& head = named_[object.nameHash_ & (named_.size() - 1)];
    object.previousNamed_ = nullptr;
    object.nextNamed_ = head;
    if (head != nullptr) {
        head->previousNamed_ = &object;
    }
    head = &object;
    ++namedCount_;
}

// nameHash_ must still be the value the object was linked with, because it selects the bucket
// whose head is replaced when the object has no predecessor.
void Scene::Unindex(GameObject& object) {
    if (object.previousNamed_ != nullptr) {
        object.previousNamed_->nextNamed_ = object.nextNamed_;
    } else {
        named_[object.nameHash_ & (named_.size() - 1)] = object.nextNamed_;
    }
    if (object.nextNamed_ != nullptr) {
        object.nextNamed_->previousNamed_ = object.previousNamed_;
    }
    object.nextNamed_ = nullptr;
    object.previousNamed_ = nullptr;
    --namedCount_;
}

template <typename F>
void Scene::ForEachNamed(std::string_view name, F&& visit) const {
    // With no buckets the mask below would wrap around to the largest index.
    if (named_.empty()) {
        return;
    }
    const std::size_t hash = std::hash<std::string_view>{}(name);
    for (GameObject* o = named_[hash & (named_.size() - 1)]; o != nullptr;) {
        // Fetched before the visit, so the visitor may unlink the object it is given.
        GameObject* after = o->nextNamed_;
        // Different names can share a bucket; comparing the hashes first spares most string
        // comparisons.
        if (o->nameHash_ == hash && o->name_ == name) {
            visit(*o);
        }
        o = after;
    }
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    Index(ref);
    Adopt(std::move(object), parent);
    // A child made under an object already marked takes over the mark, so lookups skip it and it
    // is released along with that parent.
    if (parent != nullptr && parent->destroyed_) {
        ref.MarkDestroyed();
    }
    return ref;
}

GameObject* Scene::Find(std::string_view pathOrName) const {
    if (pathOrName.empty()) {
        return nullptr;
    }
    if (const auto slash = pathOrName.find('/'); slash != std::string_view::npos) {
        const std::string_view rootName = pathOrName.substr(0, slash);
        // Several roots can share a name, so the search goes on to the next one when the rest of
        // the path is not found below the first. The path starts at a root, unlike in FindAll.
        for (const auto& root : roots_) {
            if (!root->destroyed_ && root->name_ == rootName) {
                if (GameObject* found = root->Find(pathOrName.substr(slash + 1))) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    GameObject* first = nullptr;
    // The chain is not in hierarchy order, so every match is compared and the earliest one in
    // depth-first order is kept.
    ForEachNamed(pathOrName, [&first](GameObject& object) {
        if (!object.destroyed_ && (first == nullptr || ObjectBefore(&object, first))) {
            first = &object;
        }
    });
    return first;
}

// Segments need not be direct children: "Panel/Icon" finds each Icon at any depth below any Panel.
// Empty segments are skipped, so "A//B" equals "A/B", and an empty path gives no matches. An
// object below several matches is listed once, since the name index visits it once.
std::vector<GameObject*> Scene::FindAll(std::string_view path) const {
    // The objects matched so far: first every object named by the first segment, then, segment
    // by segment, every object the next segment names that lies below a match.
    std::vector<GameObject*> matches;
    std::vector<const GameObject*> above;  // the matches by address, to look ancestors up
    bool first = true;
    while (!path.empty()) {
        const std::string_view segment = GameObject::TakeName(path);
        if (segment.empty()) {
            continue;
        }
        above.assign(matches.begin(), matches.end());
        // Sorted by address only for the binary search below; std::less gives pointers a total
        // order, which a plain < does not promise.
        std::sort(above.begin(), above.end(), std::less<>());
        std::vector<GameObject*> next;
        ForEachNamed(segment, [&](GameObject& object) {
            if (object.destroyed_) {
                return;
            }
            // The first segment has nothing above it to satisfy, so any object with that name
            // counts.
            bool below = first;
            for (const GameObject* p = object.parent_; p != nullptr && !below; p = p->parent_) {
                below = std::binary_search(above.begin(), above.end(), p, std::less<>());
            }
            if (below) {
                next.push_back(&object);
            }
        });
        std::sort(next.begin(), next.end(), &Scene::ObjectBefore);
        first = false;
        matches = std::move(next);
        if (matches.empty()) {
            break;
        }
    }
    return matches;
}

void Scene::RegisterTemplate(std::string name, TemplateFactory factory) {
    // Registering a name again replaces its factory.
    templates_[std::move(name)] = std::move(factory);
}

bool Scene::HasTemplate(std::string_view name) const {
    return templates_.contains(name);
}

GameObject* Scene::Instantiate(std::string_view templateName, GameObject* parent) {
    const auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        return nullptr;
    }
    // Copy: the factory may register templates while it runs.
    const TemplateFactory factory = it->second;
    // While the depth is above zero, AwakenAndEnable does nothing and QueueAwake only collects, so
    // no Awake sees a half-built tree. A template instantiated inside a factory raises it to 2,
    // and only the outermost call delivers the hooks.
    ++constructionDepth_;
    GameObject& root = CreateObject(std::string(templateName), parent);
    factory(root);
    --constructionDepth_;
    if (constructionDepth_ == 0) {
        std::vector<Component*> awaken;
        // Emptied before any hook runs, because an Awake may instantiate another template that
        // fills and drains the same queue.
        awaken.swap(pendingAwake_);
        for (Component* c : awaken) {
            // An earlier hook in this loop may have destroyed or deactivated the object.
            if (!c->IsDestroyed() && c->owner_->activeInHierarchy()) {
                AwakenAndEnable(*c);
            }
        }
    }
    return &root;
}

void Scene::Reload() {
    // The index stays put after a release, since the next root slides into the freed slot.
    for (std::size_t i = 0; i < roots_.size();) {
        GameObject& root = *roots_[i];
        if (root.persistent_) {
            ++i;
            continue;
        }
        if (!root.destroyed_) {
            root.MarkDestroyed();
        }
        ReleaseObject(root);
    }
}

void Scene::QueueAwake(Component& component) {
    if (constructionDepth_ > 0) {
        pendingAwake_.push_back(&component);
        return;
    }
    // A component on an inactive object is not queued here; its first Awake comes when the object
    // is activated.
    if (component.owner_->activeInHierarchy()) {
        AwakenAndEnable(component);
    }
}

void Scene::AwakenAndEnable(Component& c) {
    if (c.IsDestroyed()) {
        return;
    }
    if (constructionDepth_ > 0) {
        return;  // awoken when the template's tree is complete
    }
    if (!c.awoken_) {
        // Set before the hook, so an activation change made inside Awake cannot run it a second
        // time.
        c.awoken_ = true;
        c.Awake();
        if (c.IsDestroyed()) {
            return;
        }
    }
    // Checked after Awake, which may have disabled the component or deactivated its object.
    // enabledCalled_ pairs the hooks: OnEnable is not repeated while it is set, and ReleaseObject
    // calls OnDisable only if it is.
    if (c.enabled_ && !c.enabledCalled_ && c.owner_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
        if (!c.started_) {
            QueueStart(c);
        }
    }
}

void Scene::QueueStart(Component& component) {
    // A component enabled, disabled and enabled again before its first Start is queued once.
    if (!component.queuedForStart_) {
        component.queuedForStart_ = true;
        pendingStart_.push_back(&component);
    }
}

void Scene::QueueDestroy(GameObject& object) {
    // The mark takes effect at once, so lookups and passes skip the object, while its memory stays
    // valid until FlushDestroyed.
    object.MarkDestroyed();
    pendingDestroy_.push_back(&object);
}

void Scene::RunStarts() {
    // Components created by a Start start in the same pass, so that what a Start builds (the
    // board's pieces, say) is set up before the frame's first Update and draw. A chain of Starts
    // that keeps creating components is cut after kStartPasses; the rest start next frame.
    for (int pass = 0; pass < kStartPasses && !pendingStart_.empty(); ++pass) {
        startSnapshot_.clear();
        // The snapshot is a member, not a local, so that ReleaseObject can null entries freed
        // while the pass runs.
        startSnapshot_.swap(pendingStart_);
        // Out of the queue: a component the pass enables again is queued for the next pass.
        for (Component* c : startSnapshot_) {
            c->queuedForStart_ = false;
        }
        for (Component* c : startSnapshot_) {
            // Null: released during the pass (a reload from a Start).
            if (c != nullptr && !c->IsDestroyed() && !c->started_ && c->isActiveAndEnabled()) {
                // Set before Start, so being enabled again inside the hook does not queue it anew.
                // A component skipped here because it is inactive returns to the queue at its next
                // OnEnable.
                c->started_ = true;
                c->Start();
            }
        }
    }
    startSnapshot_.clear();
}

void Scene::ComponentList::Add(Component& component) {
    // listed_ points to the Component flag that belongs to this list. Callers test that flag
    // first, which keeps entries unique.
    component.*listed_ = true;
    entries_.push_back(&component);
}

// Compacts the list in place without changing its order, and returns how many survivors come from
// the ordered front part. With A B C D E and ordered_ 3, dropping B and D leaves A C E and returns
// 2.
template <typename Keep>
std::size_t Scene::ComponentList::KeepOnly(Keep&& keep) {
    std::size_t kept = 0;
    std::size_t keptOrdered = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Component* c = entries_[i];
        if (!keep(*c)) {
            // Clearing the flag lets the component be listed again later.
            c->*listed_ = false;
            continue;
        }
        entries_[kept++] = c;
        if (i < ordered_) {
            ++keptOrdered;
        }
    }
    entries_.resize(kept);
    return keptOrdered;
}

template <typename Due>
void Scene::ComponentList::Prepare(Due&& due, std::vector<Component*>& pass, bool settled) {
    // settled promises that no entry has stopped being due since the last call, so filtering is
    // skipped. Entries added since then lie past ordered_ and are still put in place below.
    const std::size_t keptOrdered = settled ? ordered_ : KeepOnly(due);
    if (reordered_) {
        std::sort(entries_.begin(), entries_.end(), &Scene::HierarchyBefore);
        reordered_ = false;
    } else {
        // Each newcomer goes to its place among the ordered ones before it.
        for (std::size_t i = keptOrdered; i < entries_.size(); ++i) {
            const auto begin = entries_.begin();
            // For A C followed by the newcomer B, the search gives position 1 and the rotation
            // turns A C B into A B C.
            const auto at = std::upper_bound(begin, begin + static_cast<std::ptrdiff_t>(i),
                                             entries_[i], &Scene::HierarchyBefore);
            std::rotate(at, begin + static_cast<std::ptrdiff_t>(i),
                        begin + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }
    ordered_ = entries_.size();
    // The pass gets a copy because hooks may add to entries_ or drop from it while the pass runs.
    pass.assign(entries_.begin(), entries_.end());
}

void Scene::ComponentList::DropDestroyed() {
    // Removal keeps the remaining order, so the surviving front part needs no new sort.
    ordered_ = KeepOnly([](const Component& c) { return !c.IsDestroyed(); });
}

bool Scene::HierarchyBefore(const Component* a, const Component* b) {
    const GameObject* oa = a->owner_;
    const GameObject* ob = b->owner_;
    if (oa == ob) {
        // Components of one object run in the order they are stored; comparing a component with
        // itself gives false, as sorting requires.
        for (const auto& c : oa->components_) {
            if (c.get() == a || c.get() == b) {
                return c.get() == a && a != b;
            }
        }
        return false;
    }
    return ObjectBefore(oa, ob);
}

// Depth-first order, parents before children. Both objects are lifted to equal depth and then
// climb together until they are siblings. For Root/A/X against Root/B, X is lifted to A, and A's
// place relative to B decides. Both must belong to the same scene.
bool Scene::ObjectBefore(const GameObject* a, const GameObject* b) {
    if (a == b) {
        return false;
    }
    const auto depth = [](const GameObject* o) {
        std::size_t d = 0;
        for (; o->parent_ != nullptr; o = o->parent_) {
            ++d;
        }
        return d;
    };
    const GameObject* oa = a;
    const GameObject* ob = b;
    std::size_t da = depth(oa);
    std::size_t db = depth(ob);
    for (; da > db; --da) {
        oa = oa->parent_;
    }
    for (; db > da; --db) {
        ob = ob->parent_;
    }
    if (oa == ob) {
        // One object lies below the other: the one above comes first.
        return a == oa;
    }
    // Two roots both have a null parent, so the climb ends there at the latest and the scene's
    // root list decides.
    while (oa->parent_ != ob->parent_) {
        oa = oa->parent_;
        ob = ob->parent_;
    }
    const auto& siblings = oa->parent_ != nullptr ? oa->parent_->children_ : oa->scene_.roots_;
    for (const auto& sibling : siblings) {
        if (sibling.get() == oa || sibling.get() == ob) {
            return sibling.get() == oa;
        }
    }
    return false;
}

void Scene::ListComponent(Component& component) {
    // ownsUpdate_ is set in AddComponent; components with only the inherited empty Update stay out
    // of the list.
    if (component.ownsUpdate_ && !component.listedForUpdate_ && !component.IsDestroyed()) {
        updates_.Add(component);
    }
}

void Scene::ListRoutines(Component& component) {
    if (!component.listedForRoutines_) {
        routines_.Add(component);
    }
}

void Scene::Reordered() {
    // A move can change the relative order of entries already placed, so the next Prepare sorts
    // each list in full.
    updates_.Reordered();
    routines_.Reordered();
}

void Scene::CollectActiveComponents(GameObject& object, std::vector<Component*>& out) const {
    // Returning here cuts off the whole subtree, so the own flag is enough on the way down.
    if (!object.activeSelf_ || object.destroyed_) {
        return;
    }
    for (const auto& c : object.components_) {
        out.push_back(c.get());
    }
    for (const auto& child : object.children_) {
        CollectActiveComponents(*child, out);
    }
}

template <typename F>
void Scene::ForEachActiveComponent(F&& f) {
    // The application hooks reach every active component, whatever it overrides; they are rare,
    // so they walk the hierarchy. Hooks may create, destroy or deactivate objects: the list is
    // fixed for the call and every entry is checked again before its hook.
    std::vector<Component*> active;
    for (const auto& root : roots_) {
        CollectActiveComponents(*root, active);
    }
    for (Component* c : active) {
        if (!c->IsDestroyed() && c->owner_->activeInHierarchy_) {
            f(*c);
        }
    }
}

void Scene::RunUpdates() {
    const std::uint64_t version = HierarchyVersion();
    // The filter tests only what HierarchyVersion counts, so an unchanged version means it can be
    // skipped. enabled_ and started_ can change without moving that count and are therefore tested
    // for each component in the loop.
    updates_.Prepare(
        [](const Component& c) { return !c.IsDestroyed() && c.owner_->activeInHierarchy_; },
        updatePass_, version == updatesPreparedAt_);
    updatesPreparedAt_ = version;
    // Kept for RunRoutines, so that objects activated during these updates do not step their
    // routines in the same frame.
    updatePassBegan_ = activations_;
    updatePassNoted_ = true;
    std::size_t count = 0;
    for (Component* c : updatePass_) {
        // Null: released during the pass (a reload from an Update).
        if (c != nullptr && !c->IsDestroyed() && c->owner_->activeInHierarchy_ && c->enabled_ &&
            c->started_) {
            ++count;
            c->Update();
        }
    }
    updatePass_.clear();
    lastUpdateCount_ = count;
}

void Scene::RunRoutines() {
    // Without an update pass since the last call, the present count serves as the limit. If the
    // updates began at 7, an object with activeSince_ 7 steps now and one with 8 waits.
    const std::uint64_t began = updatePassNoted_ ? updatePassBegan_ : activations_;
    updatePassNoted_ = false;
    // Only components without routines leave the list. Those on inactive objects stay listed and
    // are skipped below.
    routines_.Prepare([](Component& c) { return !c.IsDestroyed() && c.routines_.Count() != 0; },
                      routinePass_);
    for (Component* c : routinePass_) {
        if (c != nullptr && !c->IsDestroyed() && c->owner_->activeInHierarchy_ &&
            c->owner_->activeSince_ <= began && c->routines_.Count() != 0) {
            c->routines_.Step();
        }
    }
    routinePass_.clear();
}

void Scene::RunEndOfFrameRoutines() {
    // Takes its own count, so objects activated earlier in the frame take part and only those
    // activated during this pass are left out.
    const std::uint64_t began = activations_;
    routines_.Prepare([](Component& c) { return !c.IsDestroyed() && c.routines_.Count() != 0; },
                      routinePass_);
    for (Component* c : routinePass_) {
        if (c != nullptr && !c->IsDestroyed() && c->owner_->activeInHierarchy_ &&
            c->owner_->activeSince_ <= began && c->routines_.Count() != 0) {
            c->routines_.StepEndOfFrame();
        }
    }
    routinePass_.clear();
}

void Scene::SendApplicationPause(bool paused) {
    ForEachActiveComponent([paused](Component& c) {
        // A component that has not run Awake yet must not receive another hook before it.
        if (c.enabled_ && c.awoken_) {
            c.OnApplicationPause(paused);
        }
    });
}

void Scene::SendApplicationFocus(bool focused) {
    ForEachActiveComponent([focused](Component& c) {
        if (c.enabled_ && c.awoken_) {
            c.OnApplicationFocus(focused);
        }
    });
}

void Scene::SendApplicationQuit() {
    ForEachActiveComponent([](Component& c) {
        if (c.enabled_ && c.awoken_) {
            c.OnApplicationQuit();
        }
    });
}

void Scene::FlushDestroyed() {
    // OnDestroy hooks may destroy further objects: repeat until nothing is pending.
    while (!pendingDestroy_.empty()) {
        std::vector<GameObject*> batch;
        // Destroy calls made by hooks then go to the emptied queue, not to the batch being walked.
        batch.swap(pendingDestroy_);
        for (GameObject* object : batch) {
            // A descendant of another object in the batch goes with its ancestor.
            bool coveredByAncestor = false;
            for (const GameObject* p = object->parent_; p != nullptr; p = p->parent_) {
                if (std::find(batch.begin(), batch.end(), p) != batch.end()) {
                    coveredByAncestor = true;
                    break;
                }
            }
            if (!coveredByAncestor) {
                ReleaseObject(*object);
            }
        }
    }
}

// The object must already be marked destroyed, because the cleanup below recognizes its components
// by that mark. Hooks come first, then the listeners, then the queues, and the memory goes last.
void Scene::ReleaseObject(GameObject& object) {
    // Hooks first (parents before children), while the whole subtree still exists.
    object.VisitDepthFirst([](GameObject& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            // Cleared before the call, so each OnEnable is answered by one OnDisable.
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.OnDisable();
            }
            c.routines_.StopAll();
            // A component that never ran Awake gets no OnDestroy.
            if (c.awoken_) {
                c.OnDestroy();
            }
        }
    });
    // Listeners receive only the top object of the subtree, while its descendants can still be
    // reached.
    for (const auto& listener : releaseListeners_) {
        listener(object);
    }
    // No list of pending work may keep a pointer into the subtree.
    const auto gone = [](const Component* c) { return c->IsDestroyed(); };
    std::erase_if(pendingStart_, gone);
    std::erase_if(pendingAwake_, gone);
    updates_.DropDestroyed();
    routines_.DropDestroyed();
    // These vectors may be in the middle of a loop further up the call stack, so entries are
    // nulled in place; erasing would shift the elements under that loop.
    for (auto* pass : {&updatePass_, &routinePass_, &startSnapshot_}) {
        for (Component*& c : *pass) {
            if (c != nullptr && c->IsDestroyed()) {
                c = nullptr;
            }
        }
    }
    // Only this subtree is removed: other marked objects still need their own release. The walk
    // reads parent_, so it has to run before anything is freed.
    std::erase_if(pendingDestroy_, [&object](GameObject* o) {
        for (const GameObject* p = o; p != nullptr; p = p->parent_) {
            if (p == &object) {
                return true;
            }
        }
        return false;
    });
    // Taken out of the parent's list first, so no list holds the object while its destructor runs.
    auto owned = Detach(object);
    owned.reset();
}

std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
    HierarchyChanged();
    // Must come before parent_ is cleared, since it reaches the layout through the parent.
    object.LayoutInputChanged();
    auto& list = object.parent_ != nullptr ? object.parent_->children_ : roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &object) {
            auto owned = std::move(*it);
            list.erase(it);
            object.parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void Scene::Adopt(std::unique_ptr<GameObject> object, GameObject* parent) {
    // Taken before the pointer is moved into the list, after which object is empty.
    GameObject& adopted = *object;
    adopted.parent_ = parent;
    auto& list = parent != nullptr ? parent->children_ : roots_;
    list.push_back(std::move(object));
    HierarchyChanged();
    // Both calls read parent_, so they follow its assignment.
    adopted.LayoutInputChanged();
    adopted.RefreshActiveInHierarchy();
}

void Scene::AddReleaseListener(std::function<void(GameObject&)> listener) {
    releaseListeners_.push_back(std::move(listener));
}

}  // namespace engine
