#pragma once
// Pictures of drawn shapes (panels, rounded rectangles, ellipses, gradients) kept as textures
// keyed by everything that changes their pixels, so a button costs one copy per frame. Belongs
// to one renderer; least recently used entries are dropped beyond the capacity. Game thread only.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Surface;

namespace engine {

class Renderer;
class Texture;

class ShapeCache {
  public:
    /// At most `capacity` pictures and `pixelBudget` pixels in all (big panels and full-screen
    /// backgrounds are cached too, so the budget bounds the memory).
    explicit ShapeCache(Renderer& renderer, size_t capacity = 256, size_t pixelBudget = 24u << 20);
    ~ShapeCache();
    /// The texture for `key`; on a miss `make` draws a new surface (freed here) and its
    /// texture is kept. Null if `make` returns null.
    std::shared_ptr<Texture> get(std::string_view key, const std::function<SDL_Surface*()>& make);
    size_t size() const { return map_.size(); }
    /// Surfaces drawn since creation (misses).
    uint64_t draws() const { return draws_; }
    void clear();

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<Texture> texture;
    };
    Renderer& renderer_;
    size_t capacity_;
    size_t pixelBudget_;
    size_t pixels_ = 0;
    std::list<Entry> lru_;                                                  // most recent first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> map_;  // views into lru_ keys
    uint64_t draws_ = 0;
};

}  // namespace engine
