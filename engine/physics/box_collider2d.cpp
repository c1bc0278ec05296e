#include "engine/physics/box_collider2d.h"

#include <cmath>

namespace engine {

ColliderGeometry BoxCollider2D::geometry(float bodyAngleDeg) const {
    Vec2 s{1, 1}, c;
    if (size)
        s = *size;
    else
        naturalRect(s, c);
    c += offset;
    Vec2 k = bodyScale(bodyAngleDeg);
    ColliderGeometry g;
    g.halfExtents = {std::fabs(k.x * s.x) / 2, std::fabs(k.y * s.y) / 2};
    // A box turned edge-on (scale or y rotation near 0) has no area and touches nothing.
    if (g.halfExtents.x < 1e-4f || g.halfExtents.y < 1e-4f) return {};
    g.kind = ColliderGeometry::Kind::Box;
    g.center = {k.x * c.x, k.y * c.y};
    return g;
}

}  // namespace engine
