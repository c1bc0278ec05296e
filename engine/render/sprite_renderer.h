#pragma once
// Draws a sprite at its object's transform (position, rotation about z and y, scale).
#include <optional>

#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderable {
  public:
    /// What is shown; nothing is drawn while null.
    SpritePtr sprite;
    /// Multiplies the sprite's pixels (alpha included).
    Color color = Color::white();
    /// Mirror the picture about its pivot, left-right / up-down.
    bool flipX = false;
    bool flipY = false;
    /// Draw size in local units in place of the sprite's own size (the pivot is kept).
    std::optional<Vec2> size;

    const char* typeName() const override { return "SpriteRenderer"; }
    void draw(RenderContext& ctx) override;

    /// The drawn rectangle in the object's local space (empty without a sprite).
    Rect localBounds() const;
    /// Axis-aligned bounds of the drawn quad in world units.
    Rect worldBounds() const;
};

}  // namespace engine
