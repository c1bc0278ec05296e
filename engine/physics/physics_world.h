#pragma once
// The 2D physics of one scene: a Box2D world, its bodies, the layer collision matrix and the
// trigger and collision events. Stepped once per fixed step after every fixedUpdate; events are
// delivered after the step, never from inside Box2D. Game thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class Collider;
class Rigidbody2D;

/// Bit i set: layer i. Layers are GameObject::layer values 0..15.
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFF;

class PhysicsWorld : public SceneService {
  public:
    static constexpr int kLayerCount = 16;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    /// World gravity in units/s² (default (0, -9.81)).
    Vec2 gravity() const;
    void setGravity(Vec2 g);

    /// Whether objects on layers `a` and `b` touch (triggers included). All pairs do by default.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    /// Switches contact between two colliders off (or back on) for the rest of the scene; an
    /// overlap in progress ends with an exit event at the next step. Triggers included.
    void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    bool isIgnoringCollision(const Collider& a, const Collider& b) const;

    /// Enabled colliders whose shape overlaps the circle (world units), on the layers of `mask`,
    /// in registration order. Transforms are synced first, so a move made this frame counts.
    std::vector<Collider*> overlapCircleAll(Vec2 center, float radius, LayerMask mask = kAllLayers,
                                            bool includeTriggers = true);
    /// Enabled colliders containing the world point, on the layers of `mask`.
    std::vector<Collider*> overlapPointAll(Vec2 point, LayerMask mask = kAllLayers,
                                           bool includeTriggers = true);

    /// The object a tap at `worldPoint` goes to: of the colliders there whose object (or a
    /// parent) takes pointer events, the front-most by its renderable's (sortingLayer,
    /// sortingOrder), the newest collider on a tie. Null if none takes it. The world registers
    /// this with the scene's EventSystem, after the canvases, so taps reach scene objects.
    GameObject* tapTarget(Vec2 worldPoint);

    /// Copies transforms into bodies (moved objects, kinematic and static bodies) and rebuilds
    /// shapes whose size changed. The step does this itself; queries call it too.
    void syncTransforms();
    /// One simulation step of `dtSec` game seconds, then transforms, then events.
    void step(float dtSec);
    void afterFixedUpdate(float dtSec) override { step(dtSec); }

    /// Steps taken so far.
    uint64_t stepCount() const { return steps_; }
    /// Registered bodies (objects with a Rigidbody2D or a collider).
    size_t bodyCount() const { return bodies_.size(); }
    /// Trigger overlaps currently in progress.
    size_t triggerPairCount() const { return triggerPairs_.size(); }

    /// The Box2D world (advanced use; do not destroy its bodies).
    b2World& box2d() { return *world_; }

    /// The world of `scene`, if one was made.
    static PhysicsWorld* find(Scene& scene) { return scene.findService<PhysicsWorld>(); }

  private:
    friend class Collider;
    friend class Rigidbody2D;
    class Filter;
    struct Body;
    using PairKey = uint64_t;

    // Component-facing.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addRigidbody(Rigidbody2D& rb);
    void removeRigidbody(Rigidbody2D& rb);
    void colliderChanged(Collider& c);
    void rigidbodyChanged(Rigidbody2D& rb);

    Body* bodyOf(GameObject& obj);
    Body& ensureBody(GameObject& obj);
    void dropBodyIfUnused(Body& b);
    void applyBodySettings(Body& b);
    void updateMass(Body& b);
    bool rebuildFixture(Body& b, Collider& c, bool force);
    void syncBody(Body& b);
    void writeBack(Body& b);
    void removeDead();
    void endContactsOf(Collider& c);
    void findTriggerPairs(std::vector<PairKey>& out);
    void findCollisionPairs(std::vector<PairKey>& out);
    bool pairAllowed(const Collider& a, const Collider& b) const;
    Collider* colliderById(uint32_t id) const;
    uint32_t idOf(const Collider& c);
    void deliver(PairKey key, int kind);
    static PairKey makeKey(uint32_t a, uint32_t b) {
        return a < b ? (PairKey(a) << 32) | b : (PairKey(b) << 32) | a;
    }

    Scene& scene_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Filter> filter_;
    std::vector<std::unique_ptr<Body>> bodies_;  // registration order keeps the step deterministic
    std::unordered_map<const GameObject*, Body*> bodyByObject_;
    std::unordered_map<uint32_t, Collider*> colliders_;
    uint32_t nextColliderId_ = 1;
    uint16_t layerMatrix_[kLayerCount];
    std::set<PairKey> ignored_;
    std::vector<PairKey> triggerPairs_;    // sorted, in progress
    std::vector<PairKey> collisionPairs_;  // sorted, in progress
    uint64_t steps_ = 0;
    bool stepping_ = false;
    int hitTesterId_ = 0;
};

}  // namespace engine
