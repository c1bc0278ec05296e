/*
 * Makes sprites over a texture: the whole-texture form fills in the full rectangle and a centred
 * pivot, then hands over to the region form, which builds the object.
 */
#include "engine/render/sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, std::string name,
                                       float pixelsPerUnit) {
    if (!texture) return nullptr;
    // Read before the move below empties `texture`.
    IntRect rect{0, 0, texture->width(), texture->height()};
    return create(std::move(texture), rect, {0.5f, 0.5f}, pixelsPerUnit, std::move(name));
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, IntRect rect, Vec2 pivot,
                                       float pixelsPerUnit, std::string name) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    // Zero, negative or NaN falls back to 100, since size() divides by it.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->name = std::move(name);
    return s;
}

}  // namespace engine
