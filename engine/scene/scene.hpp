#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/game_object.hpp"

namespace engine {

class Runtime;

// The objects of the running game and their lifecycle. One scene is current at a time
// (Scene::Current()); the frame loop drives it through the phase methods below.
class Scene {
  public:
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The scene the game runs in; set while a Scene object exists (the latest one created).
    [[nodiscard]] static Scene* Current();

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);

    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // By slash path from a root ("Canvas/Board/ItemSlot_3"), else the first object with that
    // name anywhere (depth first). Objects marked for destruction are not found. A name and the
    // first name of FindAll's path are looked up in the scene's index of names, so a search
    // costs what the objects of those names cost, not a walk of the scene.
    [[nodiscard]] GameObject* Find(std::string_view pathOrName) const;
    // Every object a path names, in hierarchy order: its first segment is the name of any object
    // of the scene (a root or one deeper down), each later segment the name of an object anywhere
    // below the previous one ("ADUpgradeSlotDialog/VideoButton", "MainScene/TopBar/CoinLabel").
    // More than one match means the path is ambiguous; callers that need one object treat that as
    // an error and show the matches' Path(). Objects marked for destruction are not found.
    [[nodiscard]] std::vector<GameObject*> FindAll(std::string_view path) const;

    // Templates: named factories that build an object tree under a fresh root object.
    using TemplateFactory = std::function<void(GameObject& root)>;
    void RegisterTemplate(std::string name, TemplateFactory factory);
    [[nodiscard]] bool HasTemplate(std::string_view name) const;
    // Builds the template's tree under `parent` (nullptr: a scene root). Components added while
    // the tree is built are awoken after the whole tree exists. Returns nullptr for an unknown
    // template.
    GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);

    // Destroys every root that is not persistent (at once, with OnDisable/OnDestroy), as a scene
    // reload does.
    void Reload();

    // Frame phases, called by the frame loop in this order. RunStarts also starts what the
    // Starts of the same pass created (up to kStartPasses rounds); what Update creates starts
    // next frame.
    //
    // The passes walk lists the scene keeps as objects are created, destroyed, enabled, disabled
    // and moved, never the hierarchy: updates reach the components whose class has an Update of
    // its own, routine passes the components holding routines, each in hierarchy order. A pass
    // calls the components that were due when it began; each is checked again before its call
    // (destroyed, deactivated or disabled since: left out), and what becomes due during the pass
    // waits for the next one. The routines pass steps the components that were active when the
    // update pass began (a routine started since cannot be due: a wait never ends in the frame
    // in which it began).
    static constexpr int kStartPasses = 8;
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void RunEndOfFrameRoutines();
    void FlushDestroyed();

    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

    // Called for the root of each subtree the scene releases, after its OnDestroy hooks and
    // before its memory goes (the frame loop kills the subtree's tweens here).
    void AddReleaseListener(std::function<void(GameObject&)> listener);

    // The frame loop that drives this scene, for components that reach its services (tweens, the
    // design size, the screen); nullptr for a scene that no runtime drives.
    [[nodiscard]] Runtime* runtime() const { return runtime_; }

    // Number of components whose Update ran in the last RunUpdates (a class without an Update of
    // its own is never called).
    [[nodiscard]] std::size_t lastUpdateCount() const { return lastUpdateCount_; }

  private:
    friend class GameObject;
    friend class Component;
    friend void Destroy(GameObject&);
    friend class Runtime;

    // Components in hierarchy order, kept between passes: entries are appended as they become
    // due and put in place at the next Prepare, which also drops the ones that stopped being
    // due. `listed` is the member flag that marks a component as held here.
    class ComponentList {
      public:
        explicit ComponentList(bool Component::*listed) : listed_(listed) {}
        void Add(Component& component);
        // Objects moved in the hierarchy: the order is found again at the next Prepare.
        void Reordered() { reordered_ = true; }
        // Drops the entries `due` refuses, orders the rest and copies them into `pass`.
        // `settled`: no entry can have stopped being due since the last Prepare, so only the
        // newcomers and a reorder are looked at.
        template <typename Due>
        void Prepare(Due&& due, std::vector<Component*>& pass, bool settled = false);
        // Removes the destroyed components (before their memory goes).
        void DropDestroyed();

      private:
        // Keeps the entries `keep` accepts, in their order, and unlists the others; answers how
        // many of the kept ones were among the ordered leading entries.
        template <typename Keep>
        std::size_t KeepOnly(Keep&& keep);

        bool Component::*listed_;
        std::vector<Component*> entries_;
        std::size_t ordered_ = 0;  // the leading entries known to be in hierarchy order
        bool reordered_ = false;
    };
    // Whether `a` comes before `b` in hierarchy order (depth first, an object's components in
    // the order they were added, before its children's).
    [[nodiscard]] static bool HierarchyBefore(const Component* a, const Component* b);
    // The same for objects (depth first, parents before children).
    [[nodiscard]] static bool ObjectBefore(const GameObject* a, const GameObject* b);

    // The index of names: from its creation to its release, every object sits in the bucket of
    // its name's hash, a list through GameObject::nextNamed_.
    void Index(GameObject& object);
    void Link(GameObject& object);
    void Unindex(GameObject& object);
    // Calls `visit` with every object named `name` (destroyed ones included), in no order.
    template <typename F>
    void ForEachNamed(std::string_view name, F&& visit) const;

    void QueueAwake(Component& component);
    void AwakenAndEnable(Component& component);
    void QueueStart(Component& component);
    void QueueDestroy(GameObject& object);
    // An object became active in the hierarchy (or was attached a component while active).
    void ListComponent(Component& component);
    void ListRoutines(Component& component);
    void Reordered();
    void CollectActiveComponents(GameObject& object, std::vector<Component*>& out) const;
    void ReleaseObject(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Adopt(std::unique_ptr<GameObject> object, GameObject* parent);
    template <typename F>
    void ForEachActiveComponent(F&& f);

    std::vector<std::unique_ptr<GameObject>> roots_;
    // The index of names (see Index): a power of two of buckets, at least one per object.
    std::vector<GameObject*> named_;
    std::size_t namedCount_ = 0;
    Runtime* runtime_ = nullptr;
    std::map<std::string, TemplateFactory, std::less<>> templates_;
    int constructionDepth_ = 0;
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startSnapshot_;
    std::vector<GameObject*> pendingDestroy_;
    ComponentList updates_{&Component::listedForUpdate_};
    // The HierarchyVersion of the update list's last Prepare: an entry stops being due only by
    // a change that moves the version (its object deactivated, moved or destroyed).
    std::uint64_t updatesPreparedAt_ = 0;
    ComponentList routines_{&Component::listedForRoutines_};
    // What the running pass walks; entries of objects released meanwhile are cleared.
    std::vector<Component*> updatePass_;
    std::vector<Component*> routinePass_;
    std::vector<std::function<void(GameObject&)>> releaseListeners_;
    std::size_t lastUpdateCount_ = 0;
    // Counts activations (see GameObject::activeSince_); the update pass notes where it began,
    // for the routines pass that follows it.
    std::uint64_t activations_ = 0;
    std::uint64_t updatePassBegan_ = 0;
    bool updatePassNoted_ = false;  // until the routines pass
    Scene* previous_ = nullptr;
};

}  // namespace engine
