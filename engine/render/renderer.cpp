#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/screen.h"

namespace engine {

namespace {
Renderer* gCurrent = nullptr;
std::unique_ptr<Renderer> gHeadless;
}  // namespace

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, bool vsync) {
    if (!window) {
        log::error("renderer: no window to draw on");
        return nullptr;
    }
    // Drawing on the CPU, the window's own framebuffer takes the pixels: left to itself SDL
    // would put a GL texture behind it, loading a GL driver (tens of MiB) for nothing.
    auto softwareFramebuffer = [] { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); };
    const uint64_t started = SDL_GetPerformanceCounter();
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool softwareAsked = asked && SDL_strcasecmp(asked, "software") == 0;
    SDL_Renderer* r = nullptr;
    if (!softwareAsked) {
        // Nothing 2D tests depth, yet SDL asks GL for a depth buffer the size of the window by
        // default (3.5 MiB at 1280x720 here, 16 MiB on a 2560x1600 tablet).
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        r = SDL_CreateRenderer(window, -1, flags);
        if (!r)
            log::warning(std::string("renderer: no accelerated renderer (") + SDL_GetError() +
                         "), using the software one");
    }
    if (!r) {
        softwareFramebuffer();
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r) {
        log::error(std::string("renderer: cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->backend_ = Backend::Window;
    out->window_ = window;
    out->renderer_ = r;
    out->followScreen_ = true;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        out->cpuPixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        out->paceFrames_ = out->cpuPixels_ || !(info.flags & SDL_RENDERER_PRESENTVSYNC);
        // Which driver a device got, and what it cost: most of the start-up on a GL stack.
        char took[32];
        std::snprintf(took, sizeof took, "%.1f",
                      double(SDL_GetPerformanceCounter() - started) * 1000.0 /
                          double(SDL_GetPerformanceFrequency()));
        log::info(std::string("renderer: ") + info.name +
                  (info.flags & SDL_RENDERER_PRESENTVSYNC ? " with vsync" : "") + " made in " +
                  took + " ms");
    }
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        out->frameSeconds_ = 1.0 / mode.refresh_rate;
    out->width_ = Screen::width();
    out->height_ = Screen::height();
    out->lastFrameKept_ = false;  // the frame texture is made once a frame must be kept
    out->textCache_ = std::make_unique<TextCache>(*out);
    out->shapeCache_ = std::make_unique<ShapeCache>(*out);
    return out;
}

std::unique_ptr<Renderer> Renderer::createSoftware(int width, int height) {
    bool follow = width <= 0 || height <= 0;
    if (follow) {
        width = Screen::width();
        height = Screen::height();
    }
    // The renderer draws into its target texture; this surface only anchors it.
    SDL_Surface* base = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!base) {
        log::error(std::string("renderer: cannot create the off-screen surface: ") +
                   SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(base);
    if (!r) {
        log::error(std::string("renderer: cannot create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(base);
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->backend_ = Backend::Software;
    out->cpuPixels_ = true;
    out->renderer_ = r;
    out->surface_ = base;
    out->followScreen_ = follow;
    out->width_ = width;
    out->height_ = height;
    out->lastFrameKept_ = true;  // a cleared frame until the first one is drawn
    if (!out->makeTarget()) return nullptr;
    out->textCache_ = std::make_unique<TextCache>(*out);
    out->shapeCache_ = std::make_unique<ShapeCache>(*out);
    return out;
}

Renderer::~Renderer() {
    if (gCurrent == this) gCurrent = nullptr;
    // Text textures go first, while their renderer still exists.
    textCache_.reset();
    shapeCache_.reset();
    life_.reset();
    if (white_) SDL_DestroyTexture(white_);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

Renderer* Renderer::current() {
    return gCurrent;
}
void Renderer::setCurrent(Renderer* renderer) {
    gCurrent = renderer;
}

Renderer& Renderer::currentOrHeadless() {
    if (gCurrent) return *gCurrent;
    if (!gHeadless) {
        gHeadless = createSoftware();
        if (!gHeadless) {
            log::error("renderer: cannot create the headless renderer");
            std::abort();
        }
    }
    return *gHeadless;
}

SDL_Texture* Renderer::whiteTexel() {
    if (cpuPixels_ || backend_ != Backend::Window) return nullptr;
    if (white_ || whiteFailed_) return white_;
    // The format textures are made in and, like nearly all of them, not a power of two in size:
    // a driver that compiles its samplers per texture kind then draws it with theirs.
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 3, 3);
    const Uint32 pixels[9] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                              0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (!white_ || SDL_UpdateTexture(white_, nullptr, pixels, 12) != 0) {
        log::warning(std::string("renderer: no white texel (") + SDL_GetError() +
                     "), fills are drawn untextured");
        if (white_) SDL_DestroyTexture(white_);
        white_ = nullptr;
        whiteFailed_ = true;
        return nullptr;
    }
    SDL_SetTextureScaleMode(white_, SDL_ScaleModeNearest);
    return white_;
}

bool Renderer::makeTarget() {
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                width_, height_);
    if (!target_) {
        log::error(std::string("renderer: cannot create a frame of ") + std::to_string(width_) +
                   "x" + std::to_string(height_) + ": " + SDL_GetError());
        return false;
    }
    SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    return true;
}

void Renderer::resize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    int oldW = width_, oldH = height_;
    width_ = width;
    height_ = height;
    targetFailed_ = false;
    if (!target_ && backend_ == Backend::Window) return;  // made when a frame needs it
    if (!makeTarget()) {
        width_ = oldW;
        height_ = oldH;
        makeTarget();
    }
}

void Renderer::beginFrame(Color clear) {
    if (followScreen_) resize(Screen::width(), Screen::height());
    ++frames_;
    // What no frame has drawn for a while goes: a scene left behind, a tween's passing sizes.
    shapeCache_->dropUnused(ShapeCache::kKeepFrames);
    textCache_->dropUnused(TextCache::kKeepFrames);
    // The window takes the frame itself unless it must be read back or fitted into a letterbox.
    drawingToTarget_ = backend_ == Backend::Software || keepFrames_ || Screen::letterboxed();
    if (drawingToTarget_ && !target_ && (targetFailed_ || !makeTarget())) {
        targetFailed_ = true;  // logged once; tried again at the next size
        drawingToTarget_ = false;
    }
    if (!drawingToTarget_ && target_) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    SDL_SetRenderTarget(renderer_, drawingToTarget_ ? target_ : nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    auto byte = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, byte(clear.r), byte(clear.g), byte(clear.b), 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Renderer::endFrame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    lastFrameKept_ = drawingToTarget_;
    if (backend_ == Backend::Window) {
        if (drawingToTarget_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            // The frame fills the output, or its letterbox when the output is portrait.
            const PixelRect v = Screen::viewport();
            const SDL_Rect dst{v.x, v.y, v.w, v.h};
            SDL_RenderCopy(renderer_, target_, nullptr, Screen::letterboxed() ? &dst : nullptr);
        }
        SDL_RenderPresent(renderer_);
        if (paceFrames_) pace();
    } else {
        SDL_RenderFlush(renderer_);
    }
}

void Renderer::pace() {
    // Without vsync a window would redraw as fast as the CPU allows; one frame per refresh is
    // all the display shows.
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = uint64_t(frameSeconds_ * double(freq));
    uint64_t now = SDL_GetPerformanceCounter();
    if (nextFrameAt_ == 0 || now > nextFrameAt_ + period) nextFrameAt_ = now;  // late: no catch-up
    if (nextFrameAt_ > now)
        std::this_thread::sleep_for(
            std::chrono::microseconds((nextFrameAt_ - now) * 1000000 / freq));
    nextFrameAt_ += period;
}

SDL_Surface* Renderer::readPixels() const {
    if (!lastFrameKept_ || !target_) {
        // After a present the window's own buffer holds nothing defined.
        log::error("renderer: the window's frames are not kept, so none can be read back");
        return nullptr;
    }
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    int rc =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch);
    SDL_SetRenderTarget(renderer_, previous);
    if (rc != 0) {
        log::error(std::string("renderer: cannot read the frame: ") + SDL_GetError());
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

bool Renderer::screenshot(const std::string& path) const {
    SDL_Surface* frame = readPixels();
    if (!frame) return false;
    if (followScreen_ && Screen::letterboxed() && width_ == Screen::width() &&
        height_ == Screen::height()) {
        // What the window shows: the frame in its letterbox.
        SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(
            0, Screen::outputWidth(), Screen::outputHeight(), 32, SDL_PIXELFORMAT_RGBA32);
        if (shown) {
            SDL_FillRect(shown, nullptr, SDL_MapRGBA(shown->format, 0, 0, 0, 255));
            const PixelRect v = Screen::viewport();
            SDL_Rect dst{v.x, v.y, v.w, v.h};
            SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
            SDL_BlitScaled(frame, nullptr, shown, &dst);
            SDL_FreeSurface(frame);
            frame = shown;
        }
    }
    int rc = IMG_SavePNG(frame, path.c_str());
    SDL_FreeSurface(frame);
    if (rc != 0) {
        log::error("renderer: cannot write the screenshot " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
