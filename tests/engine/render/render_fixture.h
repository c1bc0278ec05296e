#pragma once
// A small off-screen frame for pixel checks, and helpers to make solid pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/screen.h"
#include "engine/render/render_context.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace rendertest {

struct Rgba {
    int r, g, b, a;
};

/// Colour of one pixel of the renderer's last frame.
inline Rgba pixelAt(engine::Renderer& r, int x, int y) {
    SDL_Surface* s = r.readPixels();
    if (!s) return {-1, -1, -1, -1};
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    Rgba out{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(s);
    return out;
}

/// A copy of the last frame for reading many pixels.
struct Snapshot {
    explicit Snapshot(engine::Renderer& r) : s(r.readPixels()) {}
    ~Snapshot() { SDL_FreeSurface(s); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    Rgba at(int x, int y) const {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Surface* s;
};

/// True if every channel is within `tol` of the expected 0xRRGGBB.
inline ::testing::AssertionResult near(Rgba got, uint32_t rgb, int tol = 6) {
    int er = (rgb >> 16) & 255, eg = (rgb >> 8) & 255, eb = rgb & 255;
    if (std::abs(got.r - er) <= tol && std::abs(got.g - eg) <= tol && std::abs(got.b - eb) <= tol)
        return ::testing::AssertionSuccess();
    char buf[96];
    std::snprintf(buf, sizeof buf, "got #%02X%02X%02X, expected #%06X", got.r, got.g, got.b, rgb);
    return ::testing::AssertionFailure() << buf;
}

/// A texture of `w` x `h` whose left half is `left` and right half `right` (0xRRGGBB).
inline std::shared_ptr<engine::Texture> twoColourTexture(engine::Renderer& r, int w, int h,
                                                         uint32_t left, uint32_t right) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect l{0, 0, w / 2, h}, rr{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &l, 0xFF000000u | left);
    SDL_FillRect(s, &rr, 0xFF000000u | right);
    auto t = engine::Texture::fromSurface(s, &r);
    SDL_FreeSurface(s);
    return t;
}

/// A 320x180 software frame (the Screen follows) with a camera at the origin: 18 px per unit.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Screen::setSize(320, 180);
        renderer = engine::Renderer::createSoftware();
        ASSERT_NE(renderer, nullptr);
        engine::Renderer::setCurrent(renderer.get());
    }
    void TearDown() override {
        engine::Renderer::setCurrent(nullptr);
        renderer.reset();
        engine::Screen::setSize(1280, 720);
    }
    engine::CameraView view() const {
        engine::CameraView v;
        v.screenWidth = 320;
        v.screenHeight = 180;
        return v;
    }
    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace rendertest
