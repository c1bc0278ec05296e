#include "engine/render/shape_cache.h"

#include <SDL.h>

#include "engine/render/texture.h"

namespace engine {

ShapeCache::ShapeCache(Renderer& renderer, size_t byteBudget)
    : renderer_(renderer), budget_(byteBudget) {}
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
    // Masks are sampled texel for texel: a stretched edge or middle must not blur.
    SDL_SetTextureScaleMode(tex->sdl(), SDL_ScaleModeNearest);
    ++draws_;
    size_t b = size_t(tex->width()) * size_t(tex->height()) * 4;
    lru_.push_front({std::string(key), tex, b});
    map_.emplace(std::string_view(lru_.front().key), lru_.begin());
    bytes_ += b;
    trim();
    return tex;
}

void ShapeCache::setBudget(size_t bytes) {
    budget_ = bytes;
    trim();
}

void ShapeCache::trim() {
    // The newest entry always stays, whatever its size: it is about to be drawn.
    while (map_.size() > 1 && bytes_ > budget_) {
        auto& old = lru_.back();
        bytes_ -= old.bytes;
        map_.erase(std::string_view(old.key));
        lru_.pop_back();
    }
}

void ShapeCache::clear() {
    bytes_ = 0;
    map_.clear();
    lru_.clear();
}

}  // namespace engine
