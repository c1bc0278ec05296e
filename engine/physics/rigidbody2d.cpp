/*
 * Stores a body's settings and hands them on to the scene's physics world. Setting a property
 * updates the field first and then notifies the world through changed(), while velocity, force and
 * torque calls act directly on the Box2D body when one exists. Velocities are also kept in pending
 * fields, so they can be set and read without a body.
 */
#include "engine/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}

void Rigidbody2D::onEnable() {
    scene().service<PhysicsWorld>().addRigidbody(*this);
}

void Rigidbody2D::onDisable() {
    if (auto* w = PhysicsWorld::find(scene())) w->removeRigidbody(*this);
}

void Rigidbody2D::changed() {
    if (auto* w = PhysicsWorld::find(scene())) w->rigidbodyChanged(*this);
}

void Rigidbody2D::setBodyType(BodyType t) {
    if (t == type_) return;
    type_ = t;
    changed();
}

void Rigidbody2D::setGravityScale(float s) {
    gravityScale_ = s;
    changed();
}

void Rigidbody2D::setMass(float kg) {
    // The comparison is false for NaN too, so the stored mass is positive whatever comes in.
    mass_ = kg > 0 ? kg : 0.0001f;
    changed();
}

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    // Recorded with or without a body, since velocity() falls back to this value whenever body_ is
    // null.
    pendingVelocity_ = v;
    if (body_) body_->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
    // Box2D works in radians, so a body turning at about 3.1416 rad/s reads as 180; the pending
    // value is already in degrees.
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : pendingAngularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degPerSec) {
    // Box2D's fixed rotation only drops the inertia; a spin set on it would still turn it.
    if (freezeRotation_) degPerSec = 0;
    pendingAngularVelocity_ = degPerSec;
    if (body_) body_->SetAngularVelocity(degPerSec * kDegToRad);
}

void Rigidbody2D::setLinearDrag(float d) {
    linearDrag_ = d < 0 ? 0 : d;
    changed();
}

void Rigidbody2D::setAngularDrag(float d) {
    angularDrag_ = d < 0 ? 0 : d;
    changed();
}

void Rigidbody2D::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    changed();
}

void Rigidbody2D::setSimulated(bool on) {
    simulated_ = on;
    changed();
}

void Rigidbody2D::addForce(Vec2 f, ForceMode mode) {
    // Without a body the push is dropped, not kept for later as a velocity is.
    if (!body_ || type_ != BodyType::Dynamic) return;
    if (mode == ForceMode::Force)
        body_->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
    else
        body_->ApplyLinearImpulseToCenter(b2Vec2(f.x, f.y), true);
}

void Rigidbody2D::addTorque(float torque, ForceMode mode) {
    if (!body_ || type_ != BodyType::Dynamic) return;
    if (mode == ForceMode::Force)
        body_->ApplyTorque(torque, true);
    else
        body_->ApplyAngularImpulse(torque, true);
}

Vec2 Rigidbody2D::position() const {
    if (!body_) return transform().position().xy();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

}  // namespace engine
