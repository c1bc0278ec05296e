// A window drawn on the CPU: the frame goes straight onto the window's own surface, yet shows
// and reads back exactly what the off-screen renderer draws; a portrait window still gets its
// letterbox.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/screen.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// The colours shown (RGBA32 in, RGB out): a window keeps no alpha.
std::vector<Uint8> pixelsOf(SDL_Surface* s) {
    std::vector<Uint8> out;
    if (!s) return out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) out.insert(out.end(), row + x * 4, row + x * 4 + 3);
    }
    SDL_FreeSurface(s);
    return out;
}

// A clear, a half-transparent picture stretched over part of it, and an opaque one 1:1.
std::vector<Uint8> drawScene(Renderer& r) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10, 7, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int i = 0; i < 10 * 7 * 4; ++i) px[i] = Uint8(i * 37 % 251);
    for (int i = 3; i < 10 * 7 * 4; i += 4) px[i] = Uint8(60 + i);
    auto tex = Texture::fromSurface(s, &r);
    SDL_FreeSurface(s);
    r.beginFrame(Color(0.9f, 0.6f, 0.1f, 1));
    const SDL_Rect stretched{5, 3, 53, 31}, plain{60, 40, 10, 7};
    SDL_RenderCopy(r.sdl(), tex->sdl(), nullptr, &stretched);
    SDL_SetTextureBlendMode(tex->sdl(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r.sdl(), tex->sdl(), nullptr, &plain);
    r.endFrame();
    return pixelsOf(r.readPixels());
}

struct Window {
    explicit Window(int w, int h) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (ok) window = SDL_CreateWindow("frame", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        Screen::setSize(w, h);
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        Screen::setSize(1280, 720);
    }
    bool ok = false;
    SDL_Window* window = nullptr;
};

TEST(WindowFrame, CpuWindowShowsWhatTheOffScreenFrameDraws) {
    Window w(96, 64);
    ASSERT_TRUE(w.window) << SDL_GetError();
    std::vector<Uint8> shown;
    {
        auto window = Renderer::createForWindow(w.window, false);
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->drawsOnCpu());
        shown = drawScene(*window);
        // What the window itself holds after the present, not only what the renderer reads.
        SDL_Surface* surface = SDL_GetWindowSurface(w.window);
        ASSERT_TRUE(surface);
        EXPECT_EQ(pixelsOf(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)), shown);
    }
    auto offScreen = Renderer::createSoftware(96, 64);
    ASSERT_EQ(shown.size(), size_t(96 * 64 * 3));
    EXPECT_EQ(shown, drawScene(*offScreen));
}

TEST(WindowFrame, PortraitWindowKeepsItsLetterbox) {
    Window w(64, 96);
    ASSERT_TRUE(w.window) << SDL_GetError();
    ASSERT_TRUE(Screen::letterboxed());
    auto window = Renderer::createForWindow(w.window, false);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->width(), 96);
    const std::vector<Uint8> frame = drawScene(*window);
    auto offScreen = Renderer::createSoftware(96, 64);
    EXPECT_EQ(frame, drawScene(*offScreen));

    // The window shows the frame inside black bars above and below.
    SDL_Surface* surface =
        SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(w.window), SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_TRUE(surface);
    const PixelRect v = Screen::viewport();
    ASSERT_GT(v.y, 0);
    auto at = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(32, 0), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(at(0, v.y + 1), std::vector<int>({230, 153, 26}));
    SDL_FreeSurface(surface);
}

}  // namespace
