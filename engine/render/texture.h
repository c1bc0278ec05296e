#pragma once
// GPU (or software) textures. A Texture owns its SDL_Texture and is shared by the sprites and
// images that show it. Textures belong to the renderer they were made on; they are made and
// dropped on the game thread. Decoding a file into a surface (decodeFile) may run on any thread.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/scene.h"

struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class Renderer;

class Texture {
  public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Game thread: a texture with the pixels of `surface` (not taken over; the caller frees it)
    /// on `renderer` (null: Renderer::currentOrHeadless()). Null, logged, on failure.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface, Renderer* renderer = nullptr);
    /// Game thread: loads a PNG/JPEG (or an SVG at `sizePx`, see decodeFile). Null, logged, on
    /// failure.
    static std::shared_ptr<Texture> load(const std::string& path, int sizePx = 0,
                                         Renderer* renderer = nullptr);
    /// Game thread: rasterises SVG text so its longer side is `sizePx` pixels (aspect kept).
    static std::shared_ptr<Texture> fromSvg(std::string_view svg, int sizePx,
                                            Renderer* renderer = nullptr);

    /// Any thread: decodes a picture file into a new surface the caller frees (null, logged, on
    /// failure). SVG files are rasterised with their longer side `sizePx` pixels (0: 256), so they
    /// stay sharp; other formats ignore `sizePx`.
    static SDL_Surface* decodeFile(const std::string& path, int sizePx = 0);
    /// Any thread: rasterises SVG text as decodeFile does.
    static SDL_Surface* decodeSvg(std::string_view svg, int sizePx);

    SDL_Texture* sdl() const { return tex_; }
    /// Size in pixels.
    int width() const { return w_; }
    int height() const { return h_; }
    /// The renderer this texture was made on (null once that renderer is gone).
    Renderer* renderer() const;
    /// Textures alive now and their pixels' bytes (4 a pixel), over every renderer: on a GPU
    /// renderer without memory of its own (llvmpipe) these live in the process too.
    static size_t liveCount();
    static size_t liveBytes();

  private:
    Texture(SDL_Texture* tex, int w, int h, Renderer& owner);
    SDL_Texture* tex_;
    int w_, h_;
    Renderer* owner_;
    std::weak_ptr<char> ownerLife_;  // SDL frees a renderer's textures with it
};

/// Per-scene cache of loaded pictures keyed by (path, pixel size), so an SVG is rasterised once
/// per scene and size. Game thread only; dropped with the scene.
class TextureCache : public SceneService {
  public:
    /// The texture of `path` at `sizePx` (0: natural size), loaded on first request. A failed
    /// load is remembered too (null) so a missing file is logged once.
    std::shared_ptr<Texture> get(const std::string& path, int sizePx = 0);
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    std::unordered_map<std::string, std::shared_ptr<Texture>> entries_;
};

}  // namespace engine
