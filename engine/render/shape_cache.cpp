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
        hit(it->second);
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
        hit(it->second);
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

void ShapeCache::hit(Iter it) {
    const uint64_t now = renderer_.frameCount();
    std::list<Entry>& from = it->onTrial ? trial_ : lru_;
    if (it->onTrial && it->usedAt < now) {
        // Drawn again in a later frame: a picture that stays on screen.
        it->onTrial = false;
        trialBytes_ -= it->bytes;
    }
    std::list<Entry>& to = it->onTrial ? trial_ : lru_;
    to.splice(to.begin(), from, it);
    it->usedAt = now;
}

void ShapeCache::insert(std::string_view key, std::shared_ptr<Texture> texture, uint32_t solid) {
    ++draws_;
    // A kept value costs its key and bookkeeping, counted too so the budget bounds them.
    size_t b = texture ? size_t(texture->width()) * size_t(texture->height()) * 4
                       : key.size() + sizeof(Entry) + 32;
    const size_t h = std::hash<std::string_view>()(key);
    const bool again = evicted_.erase(h) != 0;
    std::list<Entry>& to = again ? lru_ : trial_;
    to.push_front({std::string(key), std::move(texture), b, solid, renderer_.frameCount(), !again});
    map_.emplace(std::string_view(to.front().key), to.begin());
    newest_ = &to.front();
    bytes_ += b;
    if (!again) trialBytes_ += b;
    trim();
}

void ShapeCache::erase(Iter it) {
    if (&*it == newest_) newest_ = nullptr;
    bytes_ -= it->bytes;
    if (it->onTrial) trialBytes_ -= it->bytes;
    map_.erase(std::string_view(it->key));
    (it->onTrial ? trial_ : lru_).erase(it);
}

void ShapeCache::setBudget(size_t bytes) {
    budget_ = bytes;
    trim();
}

void ShapeCache::trim() {
    // The newest entry always stays, whatever its size: it is about to be drawn. Pictures on
    // trial go first; those of the frame being drawn only when the whole budget is spent, since
    // the next frame may well draw them again.
    constexpr size_t kRemembered = 4096;
    const uint64_t now = renderer_.frameCount();
    while (!trial_.empty() && &trial_.back() != newest_) {
        const bool overTrial = trialBytes_ > budget_ / 8 && trial_.back().usedAt < now;
        if (!overTrial && bytes_ <= budget_) break;
        const size_t h = std::hash<std::string_view>()(trial_.back().key);
        if (evicted_.insert(h).second) evictedOrder_.push_back(h);
        erase(std::prev(trial_.end()));
    }
    while (evictedOrder_.size() > kRemembered) {
        evicted_.erase(evictedOrder_.front());
        evictedOrder_.pop_front();
    }
    while (bytes_ > budget_ && !lru_.empty() && &lru_.back() != newest_)
        erase(std::prev(lru_.end()));
}

void ShapeCache::dropUnused(uint64_t frames) {
    // Most recently drawn first: the unused ones are all at the back.
    const uint64_t now = renderer_.frameCount();
    for (std::list<Entry>* l : {&trial_, &lru_})
        while (!l->empty() && l->back().usedAt + frames < now) erase(std::prev(l->end()));
}

void ShapeCache::clear() {
    bytes_ = 0;
    trialBytes_ = 0;
    map_.clear();
    lru_.clear();
    trial_.clear();
    evicted_.clear();
    evictedOrder_.clear();
    newest_ = nullptr;
}

}  // namespace engine
