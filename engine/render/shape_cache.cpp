#include "engine/render/shape_cache.h"

#include <SDL.h>

#include "engine/render/texture.h"

namespace engine {

ShapeCache::ShapeCache(Renderer& renderer, size_t capacity, size_t pixelBudget)
    : renderer_(renderer), capacity_(std::max<size_t>(capacity, 1)), pixelBudget_(pixelBudget) {}
ShapeCache::~ShapeCache() = default;

std::shared_ptr<Texture> ShapeCache::get(std::string_view key,
                                         const std::function<SDL_Surface*()>& make) {
    auto it = map_.find(key);
    if (it != map_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->texture;
    }
    SDL_Surface* s = make();
    if (!s) return nullptr;
    auto tex = Texture::fromSurface(s, &renderer_);
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    ++draws_;
    lru_.push_front({std::string(key), tex});
    map_.emplace(std::string_view(lru_.front().key), lru_.begin());
    pixels_ += size_t(tex->width()) * size_t(tex->height());
    // The newest entry always stays, whatever its size.
    while (map_.size() > 1 && (map_.size() > capacity_ || pixels_ > pixelBudget_)) {
        auto& old = lru_.back();
        pixels_ -= size_t(old.texture->width()) * size_t(old.texture->height());
        map_.erase(std::string_view(old.key));
        lru_.pop_back();
    }
    return tex;
}

void ShapeCache::clear() {
    pixels_ = 0;
    map_.clear();
    lru_.clear();
}

}  // namespace engine
