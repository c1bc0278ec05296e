#pragma once
// Components give game objects their behaviour. The scene calls the lifecycle hooks in this
// order: awake (when the object is first active), onEnable, start (before the first update),
// then every frame fixedUpdate (per physics step), update, lateUpdate; onDisable when the object
// or the component is switched off; onDestroy once, when it is removed.
#include <functional>
#include <string>

#include "engine/core/coroutine.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;  // engine/physics

/// A pointer (mouse or touch) event delivered to the element that took it.
struct PointerEvent {
    int pointerId = 0;
    Vec2 screenPosition;       ///< pixels, origin top-left
    Vec2 delta;                ///< pixels moved since the previous event of this pointer
    Vec3 worldPosition;        ///< the screen position in world units (z = 0)
    Vec2 pressScreenPosition;  ///< where the press began
};

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    /// Switching a component off calls onDisable; on again calls onEnable.
    void setEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// A short type name for dumps and error lines.
    virtual const char* typeName() const { return "Component"; }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// The program went to the background (true: focus lost, minimised) or came back (false).
    virtual void onApplicationPause(bool /*paused*/) {}

    // Pointer callbacks, dispatched by the UI hit test to the element that took the press.
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onEndDrag(const PointerEvent&) {}
    /// True if this component takes pointer events (the hit test asks).
    virtual bool wantsPointer() const { return false; }

    // Physics callbacks, dispatched after each physics step to both objects.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(Collider&) {}
    virtual void onCollisionExit(Collider&) {}

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not
};

/// A component that runs coroutines and delayed calls on its scene's scheduler.
class Behaviour : public Component {
  public:
    const char* typeName() const override { return "Behaviour"; }
    /// Starts `task` and runs it at once up to its first wait. It stops when this behaviour is
    /// destroyed, its object deactivated or the scene switched.
    CoroutineId startCoroutine(Task task);
    void stopCoroutine(CoroutineId id);
    void stopAllCoroutines();
    /// Calls `fn` after `delaySec` of game time (keeps running while the object is hidden).
    CoroutineId invoke(std::function<void()> fn, double delaySec);
    /// Cancels every pending invoke() of this behaviour.
    void cancelInvokes();
    size_t runningCoroutines() const;

  private:
    std::vector<CoroutineId> invokes_;
};

}  // namespace engine
