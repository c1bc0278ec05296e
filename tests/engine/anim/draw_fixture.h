#pragma once
// A 320x180 software frame with the camera at the origin (18 px per world unit), for pixel
// checks of what the animation folder draws.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/platform/screen.h"
#include "engine/render/render_context.h"
#include "engine/render/renderable.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine::test {

class DrawTest : public ::testing::Test {
  protected:
    static constexpr float kPxPerUnit = 18;
    void SetUp() override {
        Screen::setSize(320, 180);
        renderer = Renderer::createSoftware();
        ASSERT_NE(renderer, nullptr);
        Renderer::setCurrent(renderer.get());
    }
    void TearDown() override {
        Renderer::setCurrent(nullptr);
        renderer.reset();
        Screen::setSize(1280, 720);
    }
    /// Clears to black and draws `r` alone.
    void drawAlone(Renderable& r) {
        CameraView v;
        v.screenWidth = 320;
        v.screenHeight = 180;
        renderer->beginFrame(Color::black());
        RenderContext ctx(*renderer, v);
        r.draw(ctx);
        renderer->endFrame();
    }
    /// 0xRRGGBB of the pixel showing world point `p`.
    uint32_t at(Vec2 p) {
        int x = int(160 + p.x * kPxPerUnit), y = int(90 - p.y * kPxPerUnit);
        SDL_Surface* s = renderer->readPixels();
        if (!s) return 0xDEADBEEF;
        const Uint8* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        uint32_t rgb = (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
        SDL_FreeSurface(s);
        return rgb;
    }
    /// A texture whose left half is `left` and right half `right` (0xRRGGBB).
    std::shared_ptr<Texture> twoColours(int w, int h, uint32_t left, uint32_t right) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect l{0, 0, w / 2, h}, r{w / 2, 0, w - w / 2, h};
        SDL_FillRect(s, &l, 0xFF000000u | left);
        SDL_FillRect(s, &r, 0xFF000000u | right);
        auto t = Texture::fromSurface(s, renderer.get());
        SDL_FreeSurface(s);
        return t;
    }
    std::unique_ptr<Renderer> renderer;
};

}  // namespace engine::test
