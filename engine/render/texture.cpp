/*
 * Turns picture files, SVG text and ready surfaces into SDL textures, and keeps loaded ones per
 * path and size. Data runs from a file or text through a decode step to an SDL_Surface, then
 * through fromSurface to a Texture; the loaders free the surface afterwards. Each Texture holds a
 * weak token of its renderer, which tells its destructor whether the SDL texture is still there to
 * destroy. Two counters shared by all instances follow their number and size.
 */
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

size_t gLiveCount = 0;  // game thread only, as textures are
size_t gLiveBytes = 0;

}  // namespace

Texture::Texture(SDL_Texture* tex, int w, int h, Renderer& owner)
    : tex_(tex), w_(w), h_(h), owner_(&owner), ownerLife_(owner.lifeToken()) {
    ++gLiveCount;
    gLiveBytes += size_t(w) * size_t(h) * 4;
}

Texture::~Texture() {
    --gLiveCount;
    // Must mirror the constructor's sum, or the total drifts: a 64x32 texture adds and later takes
    // off 8192 bytes.
    gLiveBytes -= size_t(w_) * size_t(h_) * 4;
    // A renderer frees its textures itself; freeing one after it would touch freed memory.
    if (tex_ && !ownerLife_.expired()) SDL_DestroyTexture(tex_);
}

size_t Texture::liveCount() {
    return gLiveCount;
}
size_t Texture::liveBytes() {
    return gLiveBytes;
}

Renderer* Texture::renderer() const {
    return ownerLife_.expired() ? nullptr : owner_;
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, Renderer* renderer) {
    if (!surface) return nullptr;
    Renderer& r = renderer ? *renderer : Renderer::currentOrHeadless();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r.sdl(), surface);
    if (!tex) {
        log::error(std::string("texture: cannot create a texture of ") +
                   std::to_string(surface->w) + "x" + std::to_string(surface->h) + ": " +
                   SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<Texture>(new Texture(tex, surface->w, surface->h, r));
}

namespace {

bool endsWithSvg(const std::string& path) {
    // For a shorter path the unsigned subtraction below would wrap and substr would throw.
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

}  // namespace

SDL_Surface* Texture::decodeSvg(std::string_view svg, int sizePx) {
    if (sizePx <= 0) sizePx = 256;
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
    SDL_Surface* natural = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!natural) return nullptr;
    // The first load only tells which side is longer. The other side is then passed as 0, so
    // SDL_image derives it from the aspect: a 100x200 drawing at sizePx 256 asks for (0, 256) and
    // comes out 128x256. A square is sized by its width.
    bool tall = natural->h > natural->w;
    SDL_FreeSurface(natural);
    rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
    // Rasterising at the size it is shown keeps edges sharp; the plain load is viewBox-sized.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, tall ? 0 : sizePx, tall ? sizePx : 0);
    SDL_RWclose(rw);
    return s;
}

SDL_Surface* Texture::decodeFile(const std::string& path, int sizePx) {
    SDL_Surface* s = nullptr;
    if (endsWithSvg(path)) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream buf;
            buf << in.rdbuf();
            s = decodeSvg(buf.str(), sizePx);
        }
    } else {
        s = IMG_Load(path.c_str());
    }
    if (!s) log::error("texture: cannot decode " + path + ": " + IMG_GetError());
    return s;
}

std::shared_ptr<Texture> Texture::load(const std::string& path, int sizePx, Renderer* renderer) {
    SDL_Surface* s = decodeFile(path, sizePx);
    if (!s) return nullptr;
    auto t = fromSurface(s, renderer);
    // The texture has its own copy of the pixels, so the surface goes whether or not one was made.
    SDL_FreeSurface(s);
    return t;
}

std::shared_ptr<Texture> Texture::fromSvg(std::string_view svg, int sizePx, Renderer* renderer) {
    SDL_Surface* s = decodeSvg(svg, sizePx);
    if (!s) {
        log::error(std::string("texture: cannot rasterise SVG: ") + IMG_GetError());
        return nullptr;
    }
    auto t = fromSurface(s, renderer);
    SDL_FreeSurface(s);
    return t;
}

std::shared_ptr<Texture> TextureCache::get(const std::string& path, int sizePx) {
    // The newline keeps path and size apart: without it "a1" at 2 and "a" at 12 would share a key.
    std::string key = path + '\n' + std::to_string(sizePx);
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second;
    auto t = Texture::load(path, sizePx);
    // Since null is stored too, a file that appears later is not picked up until clear().
    entries_.emplace(std::move(key), t);
    return t;
}

}  // namespace engine
