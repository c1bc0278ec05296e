#include "engine/render/shape_cache.h"

#include <SDL.h>

#include "engine/render/renderer.h"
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
        it->second->usedAt = renderer_.frameCount();
        return it->second->texture;
    }
    SDL_Surface* s = make();
    if (!s) return nullptr;
    auto tex = Texture::fromSurface(s, &renderer_);
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    // Masks are sampled texel for texel: a stretched edge or middle must not blur.
    SDL_SetTextureScaleMode(tex->sdl(), SDL_ScaleModeNearest);
    insert(key, tex, 0);
    return tex;
}

ShapeCache::Tile ShapeCache::tile(std::string_view key, const std::function<SDL_Surface*()>& make) {
    auto it = map_.find(key);
    if (it != map_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        it->second->usedAt = renderer_.frameCount();
        return {it->second->texture, it->second->solid};
    }
    SDL_Surface* s = make();
    if (!s) return {};
    // One value throughout (ARGB8888 surfaces only): keep the value, not the pixels.
    bool uniform = s->format->format == SDL_PIXELFORMAT_ARGB8888;
    uint32_t first = uniform ? *static_cast<const uint32_t*>(s->pixels) : 0;
    for (int y = 0; uniform && y < s->h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                      y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] != first) {
                uniform = false;
                break;
            }
    }
    if (uniform) {
        SDL_FreeSurface(s);
        // A value without alpha is as empty as any other.
        if (!(first >> 24)) first = 0;
        insert(key, nullptr, first);
        return {nullptr, first};
    }
    auto tex = Texture::fromSurface(s, &renderer_);
    SDL_FreeSurface(s);
    if (!tex) return {};
    SDL_SetTextureScaleMode(tex->sdl(), SDL_ScaleModeNearest);
    insert(key, tex, 0);
    return {tex, 0};
}

void ShapeCache::insert(std::string_view key, std::shared_ptr<Texture> texture, uint32_t solid) {
    ++draws_;
    // A kept value costs its key and bookkeeping, counted too so the budget bounds them.
    size_t b = texture ? size_t(texture->width()) * size_t(texture->height()) * 4
                       : key.size() + sizeof(Entry) + 32;
    lru_.push_front({std::string(key), std::move(texture), b, solid, renderer_.frameCount()});
    map_.emplace(std::string_view(lru_.front().key), lru_.begin());
    bytes_ += b;
    trim();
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

void ShapeCache::dropUnused(uint64_t frames) {
    // Most recently drawn first: the unused ones are all at the back.
    const uint64_t now = renderer_.frameCount();
    while (!lru_.empty() && lru_.back().usedAt + frames < now) {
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
