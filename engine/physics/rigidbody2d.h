#pragma once
// Puts its object under physics: dynamic bodies move by gravity, forces and contacts and write
// their position back to the transform after each step; kinematic bodies move by their velocity
// (or by their transform) and push without being pushed; static bodies stay where the transform
// puts them. The body takes the shapes of the colliders on the same object. Game thread only.
#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;

namespace engine {

enum class BodyType { Dynamic, Kinematic, Static };

/// Force: a push over one step (velocity change = force * step / mass). Impulse: an instant
/// change (velocity change = impulse / mass).
enum class ForceMode { Force, Impulse };

class Rigidbody2D : public Component {
  public:
    const char* typeName() const override { return "Rigidbody2D"; }

    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType t);
    /// Kinematic: moved by velocity or transform only. Off again: dynamic.
    bool isKinematic() const { return type_ == BodyType::Kinematic; }
    void setKinematic(bool on) { setBodyType(on ? BodyType::Kinematic : BodyType::Dynamic); }

    /// Multiplies world gravity for this body (default 1).
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float s);
    /// Mass in kg, whatever the shapes (default 1; values <= 0 are taken as 0.0001).
    float mass() const { return mass_; }
    void setMass(float kg);
    /// Linear velocity in world units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Angular velocity in degrees per second (counter-clockwise).
    float angularVelocity() const;
    void setAngularVelocity(float degPerSec);
    /// Linear and angular damping (default 0).
    float linearDrag() const { return linearDrag_; }
    void setLinearDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    /// Keeps the body from turning.
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    /// Off: the body and its shapes leave the simulation (no contacts, no queries) until on.
    bool simulated() const { return simulated_; }
    void setSimulated(bool on);

    /// Adds a force (applied over the next step) or an impulse at the centre of mass.
    void addForce(Vec2 force, ForceMode mode = ForceMode::Force);
    /// Adds a torque in N·m (over the next step) or an angular impulse.
    void addTorque(float torque, ForceMode mode = ForceMode::Force);

    /// Body position in world units as of the last step or sync (the transform's otherwise).
    Vec2 position() const;

    /// The Box2D body while registered (null otherwise).
    b2Body* body() const { return body_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsWorld;
    void changed();

    BodyType type_ = BodyType::Dynamic;
    float gravityScale_ = 1;
    float mass_ = 1;
    float linearDrag_ = 0;
    float angularDrag_ = 0;
    bool freezeRotation_ = false;
    bool simulated_ = true;
    Vec2 pendingVelocity_;
    float pendingAngularVelocity_ = 0;  // degrees per second
    b2Body* body_ = nullptr;
};

}  // namespace engine
