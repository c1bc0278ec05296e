/*
 * Checks how textures come into being: from SVG text at a chosen size, from files through the
 * scene's cache, and on a renderer made on demand when none is current. The two-colour SVG serves
 * both the size checks and the cache's file.
 */
#include "engine/render/texture.h"

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "render_fixture.h"

using namespace engine;
using namespace rendertest;

namespace {

class TextureTest : public FrameTest {};

const char* kWideSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16" width="32" height="16">)"
    R"(<rect width="16" height="16" fill="#ff0000"/><rect x="16" width="16" height="16" fill="#0000ff"/></svg>)";

TEST_F(TextureTest, SvgIsRasterisedAtTheRequestedSize) {
    // The plain load gives the 32 px viewBox; the sized one keeps the aspect at the asked size.
    auto t = Texture::fromSvg(kWideSvg, 256);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 256);
    EXPECT_EQ(t->height(), 128);

    // At 64 wide the picture is 32 tall and the colours meet at x = 32, so (8, 16) is well inside
    // the red half and (56, 16) inside the blue.
    SDL_Surface* s = Texture::decodeSvg(kWideSvg, 64);
    ASSERT_NE(s, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    auto px = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(px(8, 16), 0xFF0000));
    EXPECT_TRUE(near(px(56, 16), 0x0000FF));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

TEST_F(TextureTest, CacheLoadsOncePerPathAndSize) {
    std::string path = std::string(KELIME_BINARY_DIR) + "/render_texture_test.svg";
    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement, before the cache opens it.
    std::ofstream(path) << kWideSvg;
    Scene scene("t");
    auto& cache = scene.service<TextureCache>();
    auto a = cache.get(path, 64);
    auto b = cache.get(path, 64);
    auto c = cache.get(path, 128);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(c->width(), 128);
    // The two requests at 64 share one entry; 128 is the second.
    EXPECT_EQ(cache.size(), 2u);

    engine::log::setStderrEnabled(false);
    engine::log::startCapture();
    EXPECT_EQ(cache.get("/nonexistent/apple.png"), nullptr);
    EXPECT_EQ(cache.get("/nonexistent/apple.png"), nullptr);
    auto lines = log::stopCapture();
    engine::log::setStderrEnabled(true);
    EXPECT_EQ(lines.size(), 1u);  // a missing file is reported once
    std::remove(path.c_str());
}

TEST_F(TextureTest, HeadlessRendererIsMadeWhenNoneIsCurrent) {
    Renderer::setCurrent(nullptr);
    auto t = twoColourTexture(Renderer::currentOrHeadless(), 8, 8, 0xFF0000, 0xFF0000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Renderer::currentOrHeadless().backend(), Renderer::Backend::Software);
    // Repeated calls must return the renderer the texture was made on, not a new one each time.
    EXPECT_EQ(&Renderer::currentOrHeadless(), t->renderer());
}

}  // namespace
