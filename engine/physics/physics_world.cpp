/*
 * Runs a scene's Box2D simulation and turns its results into component callbacks. Colliders and
 * rigidbodies register here and share one Body per game object. A step drops destroyed components,
 * copies moved transforms and changed shapes into Box2D, simulates, writes moving bodies back,
 * then compares the new overlaps with the stored pair lists to queue enter, stay and exit events,
 * which go out last. Queries sync transforms first and then test exact shapes. Collider ids key
 * the collider table, the pair lists and the ignored set, and they order query results.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/renderable.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

enum EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

// Reads back the pointer that rebuildFixture stored. A fixture made directly through box2d() has
// zero here unless its maker set it, which is why callers test for null.
Collider* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

int layerIndex(const GameObject& g) {
    return g.layer >= 0 && g.layer < 16 ? g.layer : 0;
}

bool alive(const Component& c) {
    return !c.isDestroyed() && !c.gameObject().isDestroyed();
}

// Collects the fixtures whose fat AABB meets the query box.
struct AabbQuery : b2QueryCallback {
    std::vector<b2Fixture*> hits;
    bool ReportFixture(b2Fixture* f) override {
        hits.push_back(f);
        return true;
    }
};

// The pointers are copied first because a handler may add components and so change the list being
// walked. A component destroyed by a handler has to stay allocated until the loop ends, as its
// flag is still read.
void sendToObject(GameObject& target, Collider& other, int kind) {
    if (target.isDestroyed() || !target.activeInHierarchy()) return;
    std::vector<Component*> list;
    list.reserve(target.components().size());
    for (auto& c : target.components()) list.push_back(c.get());
    for (Component* c : list) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        switch (kind) {
            case TriggerEnter:
                c->onTriggerEnter(other);
                break;
            case TriggerStay:
                c->onTriggerStay(other);
                break;
            case TriggerExit:
                c->onTriggerExit(other);
                break;
            case CollisionEnter:
                c->onCollisionEnter(other);
                break;
            case CollisionExit:
                c->onCollisionExit(other);
                break;
        }
    }
}

void deliverPair(Collider& a, Collider& b, int kind) {
    sendToObject(a.gameObject(), b, kind);
    sendToObject(b.gameObject(), a, kind);
}

}  // namespace

/// Box2D asks this before it makes a contact: layers and ignored pairs decide, and triggers
/// never make Box2D contacts (their overlaps are found by the world itself, for every body type).
class PhysicsWorld::Filter : public b2ContactFilter {
  public:
    explicit Filter(PhysicsWorld& w) : world_(w) {}
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider* a = colliderOf(fa);
        Collider* b = colliderOf(fb);
        if (!a || !b || a->isTrigger() || b->isTrigger()) return false;
        return world_.pairAllowed(*a, *b);
    }

  private:
    PhysicsWorld& world_;
};

// Ties one game object to its b2Body. Everything here is borrowed: world_ owns the b2Body, and
// dropBodyIfUnused ends both once neither a rigidbody nor a collider is left.
struct PhysicsWorld::Body {
    GameObject* object = nullptr;
    Rigidbody2D* rb = nullptr;
    std::vector<Collider*> colliders;
    b2Body* body = nullptr;
    // What the transform said at the last sync or write-back: a difference means game code moved
    // the object, and the body follows.
    Vec2 syncedPos;
    float syncedAngle = 0;
    // The transform's world map at the last sync: a static body whose map kept its version has
    // not moved, so it is not read again.
    uint64_t syncedWorld = 0;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    world_ = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    // The scenes are small; sleeping would only add states in which a body ignores a moved floor.
    world_->SetAllowSleeping(false);
    filter_ = std::make_unique<Filter>(*this);
    world_->SetContactFilter(filter_.get());
    std::fill(std::begin(layerMatrix_), std::end(layerMatrix_), uint16_t(0xFFFF));
    hitTesterId_ =
        scene.service<EventSystem>().addHitTester([this](Vec2 p) { return tapTarget(p); });
}

// Components can outlive the world, so their fixture and body pointers are cleared before Box2D
// frees what they point to. The hit tester captured this and has to go too, if the event system
// still exists.
PhysicsWorld::~PhysicsWorld() {
    if (auto* es = scene_.findService<EventSystem>()) es->removeHitTester(hitTesterId_);
    for (auto& [id, c] : colliders_) {
        c->fixture_ = nullptr;
        c->registered_ = false;
    }
    for (auto& b : bodies_)
        if (b->rb) b->rb->body_ = nullptr;
    // Members are destroyed in reverse order, which would free filter_ first; this ends the world
    // while the filter it points to still exists.
    world_.reset();
}

Vec2 PhysicsWorld::gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::setGravity(Vec2 g) {
    world_->SetGravity(b2Vec2(g.x, g.y));
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log::warning("physics: layer collision " + std::to_string(a) + "/" + std::to_string(b) +
                     " is outside 0..15, ignored");
        return;
    }
    // The matrix stays symmetric by writing both rows: switching off 2 and 5 from the default
    // turns row 2 into 0xFFDF and row 5 into 0xFFFB.
    if (collide) {
        layerMatrix_[a] |= uint16_t(1u << b);
        layerMatrix_[b] |= uint16_t(1u << a);
    } else {
        layerMatrix_[a] &= uint16_t(~(1u << b));
        layerMatrix_[b] &= uint16_t(~(1u << a));
    }
    // Refilter makes Box2D ask the Filter again about existing contacts and look for new ones at
    // the next step. Trigger pairs need no push, as each search reads the matrix.
    for (auto& [id, c] : colliders_)
        if (c->fixture_) c->fixture_->Refilter();
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (layerMatrix_[a] >> b) & 1u;
}

// Gives an id on first need, so colliders that were never enabled can already be put in an ignored
// pair. 0 means none yet.
uint32_t PhysicsWorld::idOf(const Collider& c) {
    if (c.id_ == 0) const_cast<Collider&>(c).id_ = nextColliderId_++;
    return c.id_;
}

void PhysicsWorld::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
    if (&a == &b) return;
    // makeKey puts the smaller id in the high half, so 7 and 3 give (3 << 32) | 7 in either order.
    PairKey key = makeKey(idOf(a), idOf(b));
    if (ignore)
        ignored_.insert(key);
    else
        ignored_.erase(key);
    // Solid contacts are re-checked by Box2D at the next step; trigger pairs by the next search.
    if (a.fixture_) a.fixture_->Refilter();
    if (b.fixture_) b.fixture_->Refilter();
}

bool PhysicsWorld::isIgnoringCollision(const Collider& a, const Collider& b) const {
    if (a.id_ == 0 || b.id_ == 0) return false;
    return ignored_.count(makeKey(a.id_, b.id_)) > 0;
}

// The one rule for both solid contacts, through Filter, and trigger searches. Out-of-range layers
// are read as 0 here, whereas layersCollide refuses them.
bool PhysicsWorld::pairAllowed(const Collider& a, const Collider& b) const {
    if (!layersCollide(layerIndex(a.gameObject()), layerIndex(b.gameObject()))) return false;
    return ignored_.empty() || ignored_.count(makeKey(a.id_, b.id_)) == 0;
}

Collider* PhysicsWorld::colliderById(uint32_t id) const {
    auto it = colliders_.find(id);
    return it == colliders_.end() ? nullptr : it->second;
}

// ---- bodies ----

PhysicsWorld::Body* PhysicsWorld::bodyOf(GameObject& obj) {
    auto it = bodyByObject_.find(&obj);
    return it == bodyByObject_.end() ? nullptr : it->second;
}

// A new body starts static; applyBodySettings changes the type once a rigidbody joins. The
// returned reference survives growth of bodies_, which holds pointers.
PhysicsWorld::Body& PhysicsWorld::ensureBody(GameObject& obj) {
    if (Body* b = bodyOf(obj)) return *b;
    auto b = std::make_unique<Body>();
    b->object = &obj;
    b->syncedPos = obj.transform().position().xy();
    b->syncedAngle = obj.transform().rotationZ();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(b->syncedPos.x, b->syncedPos.y);
    def.angle = b->syncedAngle * kDegToRad;
    b->body = world_->CreateBody(&def);
    Body& ref = *b;
    bodyByObject_[&obj] = &ref;
    bodies_.push_back(std::move(b));
    return ref;
}

// The last erase frees b itself, so callers make this their final use of it. Erasing in place
// keeps the order of the remaining bodies.
void PhysicsWorld::dropBodyIfUnused(Body& b) {
    if (b.rb || !b.colliders.empty()) return;
    world_->DestroyBody(b.body);
    bodyByObject_.erase(b.object);
    auto it = std::find_if(bodies_.begin(), bodies_.end(),
                           [&](const std::unique_ptr<Body>& p) { return p.get() == &b; });
    if (it != bodies_.end()) bodies_.erase(it);
}

void PhysicsWorld::applyBodySettings(Body& b) {
    b2Body* body = b.body;
    if (!b.rb) {
        body->SetType(b2_staticBody);
        body->SetEnabled(true);
        return;
    }
    const Rigidbody2D& rb = *b.rb;
    b2BodyType t = rb.type_ == BodyType::Dynamic     ? b2_dynamicBody
                   : rb.type_ == BodyType::Kinematic ? b2_kinematicBody
                                                     : b2_staticBody;
    body->SetType(t);
    body->SetGravityScale(rb.gravityScale_);
    body->SetLinearDamping(rb.linearDrag_);
    body->SetAngularDamping(rb.angularDrag_);
    body->SetFixedRotation(rb.freezeRotation_);
    body->SetEnabled(rb.simulated_);
    // SetType and SetFixedRotation can make Box2D recompute the mass from the shapes, which would
    // undo the rigidbody's mass, so this comes last.
    updateMass(b);
}

void PhysicsWorld::updateMass(Body& b) {
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    b.body->ResetMassData();
    b2MassData md;
    b.body->GetMassData(&md);
    float target = b.rb->mass_;
    // The mass is the body's, not the shapes' area: keep the shapes' inertia shape, scaled.
    float cc = b2Dot(md.center, md.center);
    // Box2D gives inertia about the body origin, so the centre's share is taken off before scaling
    // and put back for the new mass. Mass 2, I 3 and a centre 1 unit away leave 1 about the
    // centre; a target of 6 gives 1 * 3 + 6 = 9. Without shapes the mass sits at the origin with
    // no inertia.
    if (md.mass > 0) {
        float centralI = md.I - md.mass * cc;
        md.I = centralI * (target / md.mass) + target * cc;
    } else {
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = target;
    b.body->SetMassData(&md);
}

// Replaces the fixture when the shape asked for differs from the one built. True tells the caller
// to update the mass. The pair lists hold collider ids rather than fixtures, so they outlast a
// rebuild.
bool PhysicsWorld::rebuildFixture(Body& b, Collider& c, bool force) {
    ColliderGeometry g = c.geometry(b.object->transform().rotationZ());
    if (!force && g == c.built_ &&
        (c.fixture_ != nullptr) == (g.kind != ColliderGeometry::Kind::None))
        return false;
    if (c.fixture_) {
        b.body->DestroyFixture(c.fixture_);
        c.fixture_ = nullptr;
    }
    c.built_ = g;
    if (g.kind == ColliderGeometry::Kind::None) return true;
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (g.kind == ColliderGeometry::Kind::Box) {
        // Box2D rounds polygons with a skin of b2_polygonRadius; a core smaller by that much
        // makes the rounded box as large as asked, so cards meet exactly where they look to.
        const float skin = b2_polygonRadius;
        // With a skin of 0.01, a half extent of 0.5 gives a core of 0.49. For 0.005 the difference
        // would be negative, and the lower limit keeps the sides positive.
        box.SetAsBox(std::max(g.halfExtents.x - skin, 1e-4f),
                     std::max(g.halfExtents.y - skin, 1e-4f), b2Vec2(g.center.x, g.center.y), 0);
        def.shape = &box;
    } else {
        circle.m_p.Set(g.center.x, g.center.y);
        circle.m_radius = g.radius;
        def.shape = &circle;
    }
    // Only the relative mass of the shapes matters here, as updateMass scales the total to the
    // rigidbody's.
    def.density = 1;
    def.friction = c.friction_;
    def.restitution = 0;
    def.isSensor = c.isTrigger_;
    // Box2D keeps this address, so the fixture has to be destroyed before the collider is. The
    // shape is copied by CreateFixture, so the locals may go.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = b.body->CreateFixture(&def);
    return true;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.registered_) return;
    idOf(c);
    c.registered_ = true;
    colliders_[c.id_] = &c;
    Body& b = ensureBody(c.gameObject());
    b.colliders.push_back(&c);
    c.syncedLayer_ = c.gameObject().layer;
    if (c.gameObject().layer < 0 || c.gameObject().layer >= kLayerCount)
        log::warning("physics: object " + c.gameObject().name + " is on layer " +
                     std::to_string(c.gameObject().layer) + ", outside 0..15; taken as layer 0");
    rebuildFixture(b, c, true);
    updateMass(b);
}

// Takes each pair with c out of both lists, so the next step does not report the same exits again.
// Handlers run only afterwards, from a separate vector, because they may remove colliders
// themselves and come back here.
void PhysicsWorld::endContactsOf(Collider& c) {
    std::vector<std::pair<Collider*, int>> ended;
    // Compacts in place: keep trails the read position, so the pairs left stay in sorted order, as
    // the merge and binary search in step need.
    auto strip = [&](std::vector<PairKey>& pairs, int kind) {
        auto keep = pairs.begin();
        for (PairKey k : pairs) {
            uint32_t a = uint32_t(k >> 32), b = uint32_t(k & 0xFFFFFFFFu);
            if (a == c.id_ || b == c.id_) {
                if (Collider* other = colliderById(a == c.id_ ? b : a))
                    ended.push_back({other, kind});
            } else {
                *keep++ = k;
            }
        }
        pairs.erase(keep, pairs.end());
    };
    strip(triggerPairs_, TriggerExit);
    strip(collisionPairs_, CollisionExit);
    if (scene_.tearingDown()) return;
    for (auto& [other, kind] : ended)
        if (other->registered_ || alive(*other)) deliverPair(c, *other, kind);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (!c.registered_) return;
    // Leave the world first, so that an exit handler that looks around no longer sees it.
    c.registered_ = false;
    Body* b = bodyOf(c.gameObject());
    if (b) {
        if (c.fixture_) b->body->DestroyFixture(c.fixture_);
        b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &c),
                           b->colliders.end());
    }
    c.fixture_ = nullptr;
    c.built_ = {};
    // Pairs are found by id while it is still in the table.
    endContactsOf(c);
    colliders_.erase(c.id_);
    // Looked up again because an exit handler may have removed the object's body or made a new
    // one.
    if ((b = bodyOf(c.gameObject()))) {
        updateMass(*b);
        dropBodyIfUnused(*b);
    }
}

// After a switch to trigger, Filter refuses the old contact at the next step, so its collision
// pair ends there and the trigger search takes over.
void PhysicsWorld::colliderChanged(Collider& c) {
    if (!c.registered_) return;
    if (c.fixture_) {
        c.fixture_->SetSensor(c.isTrigger_);
        c.fixture_->Refilter();
    }
}

void PhysicsWorld::addRigidbody(Rigidbody2D& rb) {
    Body& b = ensureBody(rb.gameObject());
    if (b.rb && b.rb != &rb) {
        log::warning("physics: object " + rb.gameObject().name +
                     " has a second Rigidbody2D; only the first one moves it");
        return;
    }
    b.rb = &rb;
    rb.body_ = b.body;
    applyBodySettings(b);
    // Velocities set before the body existed are applied after the settings, because Box2D ignores
    // them on a static body, which is how ensureBody makes it.
    b.body->SetLinearVelocity(b2Vec2(rb.pendingVelocity_.x, rb.pendingVelocity_.y));
    b.body->SetAngularVelocity(rb.pendingAngularVelocity_ * kDegToRad);
}

void PhysicsWorld::removeRigidbody(Rigidbody2D& rb) {
    Body* b = bodyOf(rb.gameObject());
    if (!b || b->rb != &rb) return;
    b->rb = nullptr;
    rb.body_ = nullptr;
    rb.pendingVelocity_ = {};
    rb.pendingAngularVelocity_ = 0;
    applyBodySettings(*b);
    dropBodyIfUnused(*b);
}

void PhysicsWorld::rigidbodyChanged(Rigidbody2D& rb) {
    Body* b = bodyOf(rb.gameObject());
    if (b && b->rb == &rb) applyBodySettings(*b);
}

// ---- stepping ----

void PhysicsWorld::syncBody(Body& b) {
    const Transform& t = b.object->transform();
    uint64_t version = t.worldVersion();
    bool isStatic = b.body->GetType() == b2_staticBody;
    if (isStatic && version == b.syncedWorld) return;
    b.syncedWorld = version;
    Vec2 pos = t.position().xy();
    float angle = t.rotationZ();
    // writeBack stores the pose it wrote, so results of the simulation do not count as a move by
    // game code. A real move teleports the body and leaves its velocity alone.
    if (std::fabs(pos.x - b.syncedPos.x) > 1e-6f || std::fabs(pos.y - b.syncedPos.y) > 1e-6f ||
        std::fabs(angle - b.syncedAngle) > 1e-5f) {
        b.body->SetTransform(b2Vec2(pos.x, pos.y), angle * kDegToRad);
        b.syncedPos = pos;
        b.syncedAngle = angle;
    }
}

void PhysicsWorld::syncTransforms() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Body& b = *bodies_[i];
        bool rebuilt = false;
        for (Collider* c : b.colliders) {
            if (c->syncedLayer_ != c->gameObject().layer) {
                c->syncedLayer_ = c->gameObject().layer;
                if (c->fixture_) c->fixture_->Refilter();
            }
            rebuilt |= rebuildFixture(b, *c, false);
        }
        if (rebuilt) updateMass(b);
        syncBody(b);
    }
}

void PhysicsWorld::writeBack(Body& b) {
    // Static and disabled bodies follow their transform and never drive it.
    if (b.body->GetType() == b2_staticBody || !b.body->IsEnabled()) return;
    b2Vec2 p = b.body->GetPosition();
    float angle = b.body->GetAngle() * kRadToDeg;
    Transform& t = b.object->transform();
    bool moved = std::fabs(p.x - b.syncedPos.x) > 1e-7f || std::fabs(p.y - b.syncedPos.y) > 1e-7f;
    bool turned = std::fabs(angle - b.syncedAngle) > 1e-4f;
    if (moved) t.setPosition({p.x, p.y, t.position().z});
    if (turned) {
        // The body has a world angle but the transform takes a local one: with world 50 and local
        // 20 the parent adds 30, so a body at 75 gives local 45.
        float parentAngle = t.rotationZ() - t.localRotationZ;
        t.localRotationZ = angle - parentAngle;
    }
    if (moved || turned) {
        // Read back from the transform, not from Box2D, so rounding on the way through local
        // coordinates is not taken for a move at the next sync.
        b.syncedPos = t.position().xy();
        b.syncedAngle = t.rotationZ();
    }
}

// Collects first and removes after, because removal edits the lists being walked and may run exit
// handlers.
void PhysicsWorld::removeDead() {
    std::vector<Collider*> deadColliders;
    std::vector<Rigidbody2D*> deadBodies;
    for (auto& b : bodies_) {
        for (Collider* c : b->colliders)
            if (!alive(*c)) deadColliders.push_back(c);
        if (b->rb && !alive(*b->rb)) deadBodies.push_back(b->rb);
    }
    for (Collider* c : deadColliders) removeCollider(*c);
    for (Rigidbody2D* rb : deadBodies) removeRigidbody(*rb);
}

// A box query gives the candidates, then b2TestOverlap decides on the exact shapes. The result is
// sorted and free of duplicates, which the merge in step relies on.
void PhysicsWorld::findTriggerPairs(std::vector<PairKey>& out) {
    out.clear();
    AabbQuery q;
    for (auto& bp : bodies_) {
        Body& b = *bp;
        if (!b.body->IsEnabled()) continue;
        for (Collider* c : b.colliders) {
            if (!c->isTrigger_ || !c->fixture_) continue;
            b2AABB box;
            c->fixture_->GetShape()->ComputeAABB(&box, b.body->GetTransform(), 0);
            q.hits.clear();
            world_->QueryAABB(&q, box);
            for (b2Fixture* f : q.hits) {
                Collider* o = colliderOf(f);
                // Colliders on the same object share a body and do not trigger each other. Of
                // triggers 3 and 5, only the search from 3 goes on to report the pair; solid
                // partners make no search, so their id does not matter.
                if (!o || o == c || f->GetBody() == b.body) continue;
                // A pair of triggers is found from both sides; keep the search from one.
                if (o->isTrigger_ && o->id_ < c->id_) continue;
                if (!pairAllowed(*c, *o)) continue;
                if (b2TestOverlap(c->fixture_->GetShape(), 0, f->GetShape(), 0,
                                  b.body->GetTransform(), f->GetBody()->GetTransform()))
                    out.push_back(makeKey(c->id_, o->id_));
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::findCollisionPairs(std::vector<PairKey>& out) {
    out.clear();
    for (b2Contact* ct = world_->GetContactList(); ct; ct = ct->GetNext()) {
        // The contact list also holds pairs whose boxes meet while the shapes do not.
        if (!ct->IsTouching() || !ct->IsEnabled()) continue;
        Collider* a = colliderOf(ct->GetFixtureA());
        Collider* b = colliderOf(ct->GetFixtureB());
        if (a && b) out.push_back(makeKey(a->id_, b->id_));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::step(float dtSec) {
    // removeDead can run exit handlers while the flag is set, and a step called from one returns
    // at once. The flag is cleared before the queued events go out.
    if (stepping_) return;
    stepping_ = true;
    removeDead();
    syncTransforms();
    world_->Step(dtSec, kVelocityIterations, kPositionIterations);
    ++steps_;
    // Transforms are final before the queued events go out, so handlers see the poses after the
    // step.
    for (size_t i = 0; i < bodies_.size(); ++i) writeBack(*bodies_[i]);

    struct Event {
        int kind;
        PairKey key;
        Collider* a;
        Collider* b;
    };
    std::vector<Event> events;
    // Merges two sorted lists. If 3/5 and 3/9 were in progress and 3/9 and 4/6 are found, 3/5
    // exits, 3/9 stays and 4/6 enters. The swap makes the found list current before any queued
    // event is delivered.
    auto diff = [&](std::vector<PairKey>& current, std::vector<PairKey>& found, int enterKind,
                    int stayKind, int exitKind) {
        auto resolve = [&](PairKey k, int kind) {
            Collider* a = colliderById(uint32_t(k >> 32));
            Collider* b = colliderById(uint32_t(k & 0xFFFFFFFFu));
            if (a && b) events.push_back({kind, k, a, b});
        };
        size_t i = 0, j = 0;
        while (i < current.size() || j < found.size()) {
            if (j == found.size() || (i < current.size() && current[i] < found[j])) {
                resolve(current[i++], exitKind);
            } else if (i == current.size() || found[j] < current[i]) {
                resolve(found[j++], enterKind);
            } else {
                if (stayKind >= 0) resolve(current[i], stayKind);
                ++i;
                ++j;
            }
        }
        current.swap(found);
    };
    std::vector<PairKey> found;
    findTriggerPairs(found);
    diff(triggerPairs_, found, TriggerEnter, TriggerStay, TriggerExit);
    findCollisionPairs(found);
    diff(collisionPairs_, found, CollisionEnter, -1, CollisionExit);
    stepping_ = false;

    // Exits first, so a handler that tracks one overlap at a time ends the old before the new.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        // Exit is 0, enter 1, stay 2. The stable sort keeps id order within a kind, and trigger
        // events before collision events of the same rank.
        auto rank = [](int k) {
            return k == TriggerExit || k == CollisionExit ? 0 : k == TriggerStay ? 2 : 1;
        };
        return rank(x.kind) < rank(y.kind);
    });
    for (const Event& e : events) {
        bool isExit = e.kind == TriggerExit || e.kind == CollisionExit;
        // Exits are not checked again: their pairs already left the lists, and sendToObject skips
        // a receiver that is gone.
        if (!isExit) {
            // A handler earlier in this batch may have ended the pair (hidden, ignored, ...).
            const auto& pairs = e.kind == CollisionEnter ? collisionPairs_ : triggerPairs_;
            if (!std::binary_search(pairs.begin(), pairs.end(), e.key)) continue;
            if (!alive(*e.a) || !alive(*e.b)) continue;
        }
        deliverPair(*e.a, *e.b, e.kind);
    }
}

// ---- queries ----

std::vector<Collider*> PhysicsWorld::overlapCircleAll(Vec2 center, float radius, LayerMask mask,
                                                      bool includeTriggers) {
    // Syncing may rebuild fixtures, so a b2Fixture pointer held from before the query can be
    // stale.
    syncTransforms();
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = std::max(radius, 0.0f);
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    circle.ComputeAABB(&box, identity, 0);
    AabbQuery q;
    world_->QueryAABB(&q, box);
    std::vector<Collider*> out;
    for (b2Fixture* f : q.hits) {
        Collider* c = colliderOf(f);
        if (!c || !alive(*c)) continue;
        if (!includeTriggers && c->isTrigger_) continue;
        if (!((mask >> layerIndex(c->gameObject())) & 1u)) continue;
        if (b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform()))
            out.push_back(c);
    }
    // Sorted by id, the order in which the world first saw the colliders; one that was hidden and
    // shown again keeps its place.
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->id_ < b->id_; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

GameObject* PhysicsWorld::tapTarget(Vec2 worldPoint) {
    GameObject* best = nullptr;
    long bestLayer = 0, bestOrder = 0;
    for (Collider* c : overlapPointAll(worldPoint)) {
        bool takes = false;
        // The component that wants the pointer may sit on an ancestor, but the result is the
        // collider's own object.
        for (GameObject* g = &c->gameObject(); g && !takes; g = g->parent())
            for (auto& comp : g->components())
                if (!comp->isDestroyed() && comp->isActiveAndEnabled() && comp->wantsPointer()) {
                    takes = true;
                    break;
                }
        if (!takes) continue;
        long layer = -(1L << 40), order = 0;
        if (auto* r = c->gameObject().getComponent<Renderable>()) {
            layer = r->sortingLayer;
            order = r->sortingOrder;
        }
        // Hits come in collider order, so ">=" lets the newest win a tie.
        if (!best || layer > bestLayer || (layer == bestLayer && order >= bestOrder)) {
            best = &c->gameObject();
            bestLayer = layer;
            bestOrder = order;
        }
    }
    return best;
}

std::vector<Collider*> PhysicsWorld::overlapPointAll(Vec2 point, LayerMask mask,
                                                     bool includeTriggers) {
    syncTransforms();
    b2AABB box;
    // The small box only gathers candidates near the point; TestPoint decides.
    box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
    box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
    AabbQuery q;
    world_->QueryAABB(&q, box);
    std::vector<Collider*> out;
    for (b2Fixture* f : q.hits) {
        Collider* c = colliderOf(f);
        if (!c || !alive(*c)) continue;
        if (!includeTriggers && c->isTrigger_) continue;
        if (!((mask >> layerIndex(c->gameObject())) & 1u)) continue;
        if (f->TestPoint(b2Vec2(point.x, point.y))) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->id_ < b->id_; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace engine
