/*
 * Connects a collider component to its scene's physics world: enabling registers it, disabling
 * removes it, and setting changes are passed on to the live fixture. The scale and size helpers
 * feed the geometry overrides, while point and bounds queries read the fixture as the world last
 * built it.
 */
#include "engine/physics/collider.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Collider::setTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    changed();
}

void Collider::setFriction(float f) {
    friction_ = f;
    // Box2D leaves contacts that already exist on their old mixed friction; without a fixture, the
    // next build picks the value up.
    if (fixture_) fixture_->SetFriction(f);
}

void Collider::changed() {
    if (auto* w = PhysicsWorld::find(scene())) w->colliderChanged(*this);
}

Rigidbody2D* Collider::attachedRigidbody() const {
    return gameObject().getComponent<Rigidbody2D>();
}

bool Collider::overlapPoint(Vec2 p) const {
    return fixture_ && fixture_->GetBody()->IsEnabled() && fixture_->TestPoint(b2Vec2(p.x, p.y));
}

Rect Collider::bounds() const {
    if (!fixture_) return {};
    b2AABB box;
    // The AABB includes the polygon skin, which the world took off the core when it built it.
    fixture_->GetShape()->ComputeAABB(&box, fixture_->GetBody()->GetTransform(), 0);
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
            box.upperBound.y - box.lowerBound.y};
}

void Collider::onEnable() {
    scene().service<PhysicsWorld>().addCollider(*this);
}

void Collider::onDisable() {
    if (auto* w = PhysicsWorld::find(scene())) w->removeCollider(*this);
}

Vec2 Collider::bodyScale(float bodyAngleDeg) const {
    Affine2 m = transform().localToWorld();
    float r = bodyAngleDeg * kDegToRad;
    // At 90 degrees with scales (2, 3), M has a = 0, b = 2, c = -3, d = 0, which gives back (2,
    // 3).
    float cs = std::cos(r), sn = std::sin(r);
    // R(-angle) * M: what is left is the scale along the body's own axes.
    return {cs * m.a + sn * m.b, -sn * m.c + cs * m.d};
}

bool Collider::naturalRect(Vec2& size, Vec2& center) const {
    if (auto* rt = gameObject().getComponent<RectTransform>()) {
        Rect r = rt->rect();
        size = {r.w, r.h};
        center = r.center();
        return true;
    }
    if (auto* sr = gameObject().getComponent<SpriteRenderer>()) {
        Rect r = sr->localBounds();
        // An empty sprite counts as no size, so the caller's defaults stay in place.
        if (r.w > 0 && r.h > 0) {
            size = {r.w, r.h};
            center = r.center();
            return true;
        }
    }
    return false;
}

}  // namespace engine
