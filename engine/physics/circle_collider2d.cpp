/*
 * Turns the collider's radius, or its object's natural size, into a circle in the body's frame.
 */
#include "engine/physics/circle_collider2d.h"

#include <algorithm>
#include <cmath>

namespace engine {

ColliderGeometry CircleCollider2D::geometry(float bodyAngleDeg) const {
    float r = 0.5f;
    Vec2 c;
    if (radius) {
        r = *radius;
    } else {
        Vec2 s;
        if (naturalRect(s, c)) r = std::max(s.x, s.y) / 2;
    }
    c += offset;
    Vec2 k = bodyScale(bodyAngleDeg);
    ColliderGeometry g;
    // Mirroring must not flip the size: radius 0.5 under scales (-2, 1) gives 1.
    g.radius = std::fabs(r) * std::max(std::fabs(k.x), std::fabs(k.y));
    if (g.radius < 1e-4f) return {};
    g.kind = ColliderGeometry::Kind::Circle;
    g.center = {k.x * c.x, k.y * c.y};
    return g;
}

}  // namespace engine
