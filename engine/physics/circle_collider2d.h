#pragma once
// A circle collider. Without a radius it takes half the larger side of its object's RectTransform
// rect or sprite (0.5 if the object has neither). The world radius follows the larger scale.
#include <optional>

#include "engine/physics/collider.h"

namespace engine {

class CircleCollider2D : public Collider {
  public:
    /// Radius in local units; unset: from the object's rect or sprite.
    std::optional<float> radius;

    const char* typeName() const override { return "CircleCollider2D"; }
    ColliderGeometry geometry(float bodyAngleDeg) const override;
};

}  // namespace engine
