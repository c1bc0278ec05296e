#pragma once
// A scene: the objects of one screen of the game, their coroutines and their per-scene services
// (physics world, texture cache, ...). Built by a registered builder, dropped whole on a switch.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"

namespace engine {

/// A per-scene service, created on first use by Scene::service<T>() and destroyed with the scene
/// (after its objects). The hooks let engine folders run each frame without core naming them.
class SceneService {
  public:
    virtual ~SceneService() = default;
    /// After the fixedUpdate of every component, once per physics step of `dtSec` game seconds.
    virtual void afterFixedUpdate(float /*dtSec*/) {}
    /// After the update of every component.
    virtual void afterUpdate() {}
    /// After late update, before rendering.
    virtual void afterLateUpdate() {}
};

/// Builds an object (and its children) in a scene: what "create from a template" calls.
using Template = std::function<GameObject&(Scene&)>;

class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    /// Creates an active object at the origin, a root or the last child of `parent`.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// Creates an object from `tmpl` and places it at the world `position`, rotated `rotationZ`
    /// degrees, under `parent` (null: a root).
    GameObject& instantiate(const Template& tmpl, Vec3 position, float rotationZ = 0,
                            GameObject* parent = nullptr);
    /// Removes `obj` and its children at the end of this frame, or after `delaySec` of game time.
    void destroy(GameObject& obj, double delaySec = 0);
    /// Removes one component at the end of this frame.
    void destroy(Component& c);

    /// The first active object with this name in tree order, or the object at the path "A/B/C"
    /// (each segment a child name, the first a root). Null if none.
    GameObject* find(std::string_view nameOrPath) const;
    /// Every active object with this name, in tree order.
    std::vector<GameObject*> findAll(std::string_view name) const;
    /// The first active object with this tag (null if none) / every active one, in tree order.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// Root objects in order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    /// Visits objects depth-first in tree order; inactive subtrees only with includeInactive.
    void forEach(const std::function<void(GameObject&)>& fn, bool includeInactive = false) const;
    size_t objectCount() const { return objects_.size(); }

    /// The scene's service of type T, created on first use (T(Scene&) or T()).
    template <class T>
    T& service() {
        auto key = std::type_index(typeid(T));
        auto it = services_.find(key);
        if (it != services_.end()) return static_cast<T&>(*it->second);
        std::unique_ptr<T> s;
        if constexpr (std::is_constructible_v<T, Scene&>)
            s = std::make_unique<T>(*this);
        else
            s = std::make_unique<T>();
        T& ref = *s;
        services_.emplace(key, std::move(s));
        serviceOrder_.push_back(&ref);
        return ref;
    }
    template <class T>
    T* findService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    CoroutineScheduler& coroutines() { return coroutines_; }
    /// A dormant scene (built in the background) holds back awake and onEnable of its
    /// components until wake().
    void setDormant(bool on) { dormant_ = on; }
    bool dormant() const { return dormant_; }
    /// Ends dormancy: awake and onEnable for every component of the active objects, in tree
    /// order (what a scene built at once did during its build).
    void wake();
    /// True while the scene is being dropped (nothing new may start).
    bool tearingDown() const { return tearingDown_; }

    /// True once the scene has run its first update: its components have started (a controller
    /// has hidden or moved what it does not show yet).
    bool hasStarted() const { return firstUpdateDone_; }

    // Loop-facing phases, in the order the game loop calls them.
    void runStarts();
    void fixedUpdate(float dtSec);
    void update();
    void runCoroutines();
    void lateUpdate();
    void endOfFrame();
    /// Removes what was destroyed this frame and what a delayed destroy has reached.
    void flushDestroyed();
    /// Runs a whole frame's phases without fixed steps or rendering (tests).
    void tickForTest();

  private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    void markSubtreeDestroyed(GameObject& obj);
    void snapshotComponents(std::vector<Component*>& out) const;
    void componentAwake(Component& c);
    void componentEnable(Component& c);
    void componentDisable(Component& c);
    void destroyNow(GameObject& obj);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingComponentDestroy_;
    bool anyDestroyed_ = false;
    bool tearingDown_ = false;
    bool dormant_ = false;
    bool firstUpdateDone_ = false;
    CoroutineScheduler coroutines_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services_;
    std::vector<SceneService*> serviceOrder_;
    mutable std::vector<Component*> snapshot_;
};

}  // namespace engine
