/*
 * Places a sprite in the world: localBounds picks the override size or the sprite's own, and both
 * worldBounds and draw start from it, so reported and drawn rectangles agree.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/render_context.h"

namespace engine {

Rect SpriteRenderer::localBounds() const {
    if (!sprite) return {};
    if (size) return {-sprite->pivot.x * size->x, -sprite->pivot.y * size->y, size->x, size->y};
    return sprite->localBounds();
}

Rect SpriteRenderer::worldBounds() const {
    Rect r = localBounds();
    if (!sprite) return {};
    Affine2 m = transform().localToWorld();
    // Rotation can make a different corner outermost, so all four are mapped: a unit square turned
    // 45 degrees has bounds about 1.41 wide.
    Vec2 c[4] = {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
                 m.apply({r.x, r.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::draw(RenderContext& ctx) {
    if (!sprite || !sprite->texture) return;
    ctx.drawTexture(*sprite->texture, &sprite->rect, transform().localToWorld(), localBounds(),
                    color, flipX, flipY);
}

}  // namespace engine
