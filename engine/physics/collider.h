#pragma once
// The shape of an object in the physics world. An object with a collider and no Rigidbody2D is
// a static body. A collider belongs to the body of its own object: colliders on child objects
// are bodies of their own that follow their transforms, not parts of a parent's body. Sizes are
// in the object's local units: the world shape follows the object's scale (and its
// RectTransform or sprite size when no size is set).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_types.h"

class b2Fixture;
class b2Shape;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

/// A collision or trigger shape in body-local world units, as the physics world builds it.
struct ColliderGeometry {
    enum class Kind { None, Box, Circle } kind = Kind::None;
    Vec2 center;       ///< body-local centre
    Vec2 halfExtents;  ///< box
    float radius = 0;  ///< circle
    bool operator==(const ColliderGeometry&) const = default;
};

class Collider : public Component {
  public:
    /// Shape centre relative to the object's pivot, in local units.
    Vec2 offset;

    /// A trigger reports overlaps (onTriggerEnter/Stay/Exit) and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);

    /// Surface friction (default 0.4; 0 slides freely). A contact mixes both shapes' values, so
    /// a shape with 0 slides on everything: a character whose walk sets its own velocity.
    float friction() const { return friction_; }
    void setFriction(float f);

    /// The Rigidbody2D on this object (null: the collider is a static body).
    Rigidbody2D* attachedRigidbody() const;
    /// True if the world point is inside the shape as last synced.
    bool overlapPoint(Vec2 worldPoint) const;
    /// World-space bounding box of the shape as last synced (empty if it has none).
    Rect bounds() const;
    /// Unique within the scene's world (0 until the world first sees it).
    uint32_t id() const { return id_; }
    /// The Box2D fixture, null while disabled or degenerate.
    b2Fixture* fixture() const { return fixture_; }

    void onEnable() override;
    void onDisable() override;

    /// The shape in the body's frame, given the object's world rotation `bodyAngleDeg` (the
    /// physics world calls this before each step; overrides decide the kind and size).
    virtual ColliderGeometry geometry(float bodyAngleDeg) const = 0;

  protected:
    /// The object's local-to-world linear part with the body rotation removed: (sx, sy) signed
    /// scales of x and y.
    Vec2 bodyScale(float bodyAngleDeg) const;
    /// The size of the object's RectTransform rect or sprite, if it has one, and the centre of
    /// that rect relative to the pivot. False if it has neither.
    bool naturalRect(Vec2& size, Vec2& center) const;
    /// Tells the world that a shape setting changed.
    void changed();

  private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    bool registered_ = false;
    uint32_t id_ = 0;  // kept for the collider's life, so ignored pairs survive a hide
    int syncedLayer_ = 0;
    b2Fixture* fixture_ = nullptr;
    ColliderGeometry built_;
};

}  // namespace engine
