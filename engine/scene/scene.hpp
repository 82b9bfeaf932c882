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
    // name anywhere (depth first). Objects marked for destruction are not found.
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

    // Number of components that received Update in the last RunUpdates.
    [[nodiscard]] std::size_t lastUpdateCount() const { return lastUpdateCount_; }

  private:
    friend class GameObject;
    friend class Component;
    friend void Destroy(GameObject&);
    friend class Runtime;

    void QueueAwake(Component& component);
    void AwakenAndEnable(Component& component);
    void QueueStart(Component& component);
    void QueueDestroy(GameObject& object);
    void CollectActiveComponents(GameObject& object);
    void ReleaseObject(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void Adopt(std::unique_ptr<GameObject> object, GameObject* parent);

    void CollectSnapshot();
    template <typename F>
    void ForEachInSnapshot(F&& f);
    template <typename F>
    void ForEachActiveComponent(F&& f);

    std::vector<std::unique_ptr<GameObject>> roots_;
    Runtime* runtime_ = nullptr;
    std::map<std::string, TemplateFactory, std::less<>> templates_;
    int constructionDepth_ = 0;
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startSnapshot_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> updateSnapshot_;
    std::vector<std::function<void(GameObject&)>> releaseListeners_;
    std::size_t lastUpdateCount_ = 0;
    bool snapshotReusable_ = false;  // the update pass's snapshot, until the routines pass
    Scene* previous_ = nullptr;
};

}  // namespace engine
