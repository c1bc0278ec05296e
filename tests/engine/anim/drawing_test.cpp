#include <gtest/gtest.h>

#include "engine/anim/line_renderer.h"
#include "engine/anim/particles.h"
#include "engine/anim/tiled_texture_renderer.h"
#include "engine/core/scene.h"
#include "tests/engine/anim/draw_fixture.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000;

class DrawingTest : public DrawTest {
  protected:
    Scene scene{"draw"};
};

TEST_F(DrawingTest, LineCoversItsWidthInWorldOrLocalSpace) {
    auto& g = scene.createObject("strip");
    auto& line = g.addComponent<LineRenderer>();
    line.setColor(Color(1, 0, 0));
    line.setWidth(1);
    line.setPositionCount(3);
    // An L: along y = -2 to x = 0, then up to y = 2.
    line.setPosition(0, {-4, -2});
    line.setPosition(1, {0, -2});
    line.setPosition(2, {0, 2});
    drawAlone(line);
    EXPECT_EQ(at({-2, -2}), kRed);
    EXPECT_EQ(at({-2, -1.2f}), kBlack) << "half a unit each side only";
    EXPECT_EQ(at({0, 1}), kRed) << "second leg";
    EXPECT_EQ(at({-0.3f, -2.3f}), kRed) << "the corner is filled";
    EXPECT_EQ(at({-4.8f, -2}), kBlack) << "no cap past the end";

    // Local space: the object's move and scale carry the points; the width stays in world units.
    line.useWorldSpace = false;
    line.setPositionCount(2);
    line.setPosition(0, {-1, 0});
    line.setPosition(1, {1, 0});
    line.setWidth(0.5f);
    g.transform().localPosition = {0, 3, 0};
    g.transform().localScale = {2, 2, 1};
    drawAlone(line);
    EXPECT_EQ(at({1.5f, 3}), kRed);
    EXPECT_EQ(at({2.5f, 3}), kBlack);
    EXPECT_EQ(at({0, 3.5f}), kBlack);
    EXPECT_NEAR(line.worldPoint(1).x, 2.0f, 1e-5);
}

// The background scrolls by its texture offset: a left-red, right-blue texture across a 4 x 2
// rect, sampled left and right of centre.
TEST_F(DrawingTest, TiledTextureWrapsAndScrollsByItsOffset) {
    auto& g = scene.createObject("background");
    auto& bg = g.addComponent<TiledTextureRenderer>();
    bg.texture = twoColours(64, 64, kRed, kBlue);
    ASSERT_NE(bg.texture, nullptr);
    bg.rect = Rect::centered(0, 0, 4, 2);
    struct Case {
        Vec2 tiling, offset;
        uint32_t atMinus15, atMinus05, atPlus05, atPlus15;
    } cases[] = {
        {{1, 1}, {0, 0}, kRed, kRed, kBlue, kBlue},
        {{1, 1}, {0.5f, 0}, kBlue, kBlue, kRed, kRed},    // half a texture: halves swap
        {{1, 1}, {1.0f, 0}, kRed, kRed, kBlue, kBlue},    // a whole texture: as at 0
        {{1, 1}, {-0.25f, 0}, kBlue, kRed, kRed, kBlue},  // negative offsets wrap too
        {{2, 1}, {0, 0}, kRed, kBlue, kRed, kBlue},
        {{1, 1}, {0, 0.5f}, kRed, kRed, kBlue, kBlue},  // a vertical scroll keeps columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tiling " << c.tiling.x << " offset " << c.offset.x);
        bg.tiling = c.tiling;
        bg.textureOffset = c.offset;
        drawAlone(bg);
        EXPECT_EQ(at({-1.5f, 0.5f}), c.atMinus15);
        EXPECT_EQ(at({-0.5f, 0.5f}), c.atMinus05);
        EXPECT_EQ(at({0.5f, 0.5f}), c.atPlus05);
        EXPECT_EQ(at({1.5f, 0.5f}), c.atPlus15);
        EXPECT_EQ(at({0, 1.5f}), kBlack) << "nothing outside the rect";
    }
}

TEST_F(DrawingTest, ParticlesScaleWithTheirObject) {
    auto& g = scene.createObject("poof");
    auto& ps = g.addComponent<ParticleSystem>();
    ps.settings.count = 1;
    ps.settings.speedMin = ps.settings.speedMax = 0;
    ps.settings.sizeMin = ps.settings.sizeMax = 1;
    ps.settings.shape = ParticleShape::Circle;
    ps.settings.palette = {Color(1, 0, 0)};
    ps.settings.endTint = Color::white();
    g.transform().localPosition = {1, 0, 0};
    g.transform().localScale = {4, 4, 1};  // an effect scale: radius 0.5 becomes 2
    ps.play();
    drawAlone(ps);
    EXPECT_EQ(at({2.5f, 0}), kRed);
    EXPECT_EQ(at({1, -1.5f}), kRed);
    EXPECT_EQ(at({3.5f, 0}), kBlack);
    EXPECT_EQ(at({1, 2.5f}), kBlack);
}

}  // namespace
