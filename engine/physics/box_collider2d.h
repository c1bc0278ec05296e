#pragma once
// A rectangle collider. Without a size it takes its object's RectTransform rect or sprite size
// (1 x 1 if the object has neither), so UI cards and sprites collide as they look.
#include <optional>

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider2D : public Collider {
  public:
    /// Width and height in local units; unset: the object's rect or sprite size.
    std::optional<Vec2> size;

    const char* typeName() const override { return "BoxCollider2D"; }
    ColliderGeometry geometry(float bodyAngleDeg) const override;
};

}  // namespace engine
