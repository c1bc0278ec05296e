#pragma once
// Coverage masks of drawn shapes (rounded-rectangle nine-slices, ellipses, gradient strips)
// kept as textures keyed by their geometry, not their colour: the colour and alpha are applied
// by texture modulation when drawing, so a fade or a tint never draws a mask again. Belongs to
// one renderer; least recently used entries are dropped beyond the byte budget. A picture drawn
// in one frame only (a size a scale tween passes through) is kept on trial, within a small part
// of the budget, and for good once a later frame draws it again. Game thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct SDL_Surface;

namespace engine {

class Renderer;
class Texture;

class ShapeCache {
  public:
    /// Textures of at most `byteBudget` bytes in all (4 bytes a pixel).
    explicit ShapeCache(Renderer& renderer, size_t byteBudget = kDefaultBudget);
    ~ShapeCache();
    static constexpr size_t kDefaultBudget = 8u << 20;
    /// The texture for `key`; on a miss `make` draws a new surface (freed here) and its
    /// texture is kept. Null if `make` returns null.
    std::shared_ptr<Texture> get(std::string_view key, const std::function<SDL_Surface*()>& make);
    /// A piece of a large picture: its texture, or, when every pixel is the same, no texture
    /// and that pixel (ARGB) in `solid`.
    struct Tile {
        std::shared_ptr<Texture> texture;
        uint32_t solid = 0;
        uint64_t usedAt = 0;  // the renderer's frame count when last drawn
    };
    /// As get(), for a tile: a surface of one pixel value is kept as that value alone.
    Tile tile(std::string_view key, const std::function<SDL_Surface*()>& make);
    size_t size() const { return map_.size(); }
    /// Bytes of the kept textures (on trial or for good).
    size_t bytes() const { return bytes_; }
    /// Bytes of the pictures on trial: at most a quarter of the budget.
    size_t trialBytes() const { return trialBytes_; }
    size_t budget() const { return budget_; }
    void setBudget(size_t bytes);
    /// Surfaces drawn since creation (misses).
    uint64_t draws() const { return draws_; }
    void clear();
    /// Drops what no frame of the last `frames` has drawn (the shapes of a scene left behind, the
    /// sizes a finished tween went through). The renderer calls it as each frame begins.
    void dropUnused(uint64_t frames);
    /// Frames an unused entry is kept: what is on screen is drawn in every frame.
    static constexpr uint64_t kKeepFrames = 120;

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<Texture> texture;
        size_t bytes = 0;
        uint32_t solid = 0;
        uint64_t usedAt = 0;  // the renderer's frame count when last drawn
        bool onTrial = true;
    };
    using Iter = std::list<Entry>::iterator;
    void hit(Iter it);
    void insert(std::string_view key, std::shared_ptr<Texture> texture, uint32_t solid);
    void erase(Iter it);
    void trim();
    Renderer& renderer_;
    size_t budget_;
    size_t bytes_ = 0;
    size_t trialBytes_ = 0;
    std::list<Entry> lru_;                            // kept for good, most recent first
    std::list<Entry> trial_;                          // drawn in one frame so far, newest first
    std::unordered_map<std::string_view, Iter> map_;  // views into the entries' keys
    // Hashes of keys that fell off the trial list: asked again, such a picture is kept at once
    // (a scene with more new pictures than the trial part holds must not draw them every frame).
    std::unordered_set<size_t> evicted_;
    std::list<size_t> evictedOrder_;
    const Entry* newest_ = nullptr;
    uint64_t draws_ = 0;
};

}  // namespace engine
