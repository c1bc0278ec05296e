#pragma once
// A sprite: a region of a texture with a pivot, shown at pixelsPerUnit pixels per world unit.
#include <memory>
#include <string>

#include "engine/render/render_types.h"
#include "engine/render/texture.h"

namespace engine {

struct Sprite {
    std::shared_ptr<Texture> texture;
    /// Source region in texture pixels (origin top-left).
    IntRect rect;
    /// Pivot as a fraction of the rect, from its bottom-left corner ((0.5, 0.5): the centre).
    Vec2 pivot{0.5f, 0.5f};
    /// Texture pixels per world unit: with 100, a 512 px picture is 5.12 units.
    float pixelsPerUnit = 100;
    /// Shown in dumps; usually the picture's file name without extension.
    std::string name;

    /// The whole texture with its pivot at the centre. Null if `texture` is null.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, std::string name,
                                          float pixelsPerUnit = 100);
    /// A region of `texture`.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, IntRect rect,
                                          Vec2 pivot, float pixelsPerUnit, std::string name);

    /// Size in world units at scale 1.
    Vec2 size() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
    /// The sprite's rectangle in its object's local space (world units, the pivot at the origin).
    Rect localBounds() const {
        Vec2 s = size();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
