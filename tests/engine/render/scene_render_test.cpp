#include <SDL_image.h>

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

using namespace engine;
using namespace rendertest;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kSky = 0x7CC8FF;

class SceneRenderTest : public FrameTest {
  protected:
    // A sprite object of `w` x `h` world units made from a solid or two-colour picture.
    SpriteRenderer& spriteObject(Scene& s, const char* name, uint32_t left, uint32_t right,
                                 Vec2 size, GameObject* parent = nullptr) {
        auto& g = s.createObject(name, parent);
        auto& sr = g.addComponent<SpriteRenderer>();
        sr.sprite = Sprite::create(twoColourTexture(*renderer, 40, 20, left, right), name);
        sr.size = size;
        return sr;
    }
};

// A stand-in for a UI canvas: draws its subtree as one block.
struct Block : Renderable {
    bool isCanvasRoot() const override { return true; }
    void draw(RenderContext& ctx) override { ctx.drawSubtree(gameObject(), this); }
};

TEST_F(SceneRenderTest, SpriteFollowsRotationMirrorAndFlip) {
    // 40x20 px picture, red left half, blue right half, shown 4x2 units (72x36 px).
    struct Case {
        const char* what;
        float rotZ, rotY;
        bool flipX;
        uint32_t left, right, top, bottom;  // colour 12 px from the centre each way
    };
    const Case cases[] = {
        {"upright", 0, 0, false, kRed, kBlue, kRed, kRed},  // top/bottom probe the left half
        {"turned 90 degrees", 90, 0, false, kSky, kSky, kBlue, kRed},
        {"turned -90 degrees", -90, 0, false, kSky, kSky, kRed, kBlue},
        {"turned 90 degrees and flipped", 90, 0, true, kSky, kSky, kRed, kBlue},
        {"turned 30 degrees", 30, 0, false, kRed, kBlue, kBlue, kRed},
        {"mirrored about y", 0, 180, false, kBlue, kRed, kBlue, kBlue},
        {"flipped", 0, 0, true, kBlue, kRed, kBlue, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s("t");
        auto& cam = s.createObject("Main Camera").addComponent<Camera>();
        cam.backgroundColor = Color::hex(kSky);
        auto& sr = spriteObject(s, "pic", kRed, kBlue, {4, 2});
        sr.gameObject().transform().localRotationZ = c.rotZ;
        sr.gameObject().transform().localRotationY = c.rotY;
        sr.flipX = c.flipX;
        renderScene(s, *renderer);
        // 90 degrees counter-clockwise: the left (red) half ends up at the bottom.
        EXPECT_TRUE(near(pixelAt(*renderer, 160 - 24, 90), c.left));
        EXPECT_TRUE(near(pixelAt(*renderer, 160 + 24, 90), c.right));
        int probeX = c.rotZ == 0 ? 160 - 12 : 160;  // on the left half when upright
        EXPECT_TRUE(near(pixelAt(*renderer, probeX, 90 - 12), c.top));
        EXPECT_TRUE(near(pixelAt(*renderer, probeX, 90 + 12), c.bottom));
    }
}

TEST_F(SceneRenderTest, SpriteSizeFromPixelsPerUnitAndPivot) {
    Scene s("t");
    auto& g = s.createObject("pic");
    auto& sr = g.addComponent<SpriteRenderer>();
    auto tex = twoColourTexture(*renderer, 360, 180, kRed, kRed);
    // 360 px at 180 px per unit: 2 units = 36 screen px wide; pivot at the bottom-left corner.
    sr.sprite = Sprite::create(tex, IntRect{0, 0, 360, 180}, {0, 0}, 180, "pic");
    EXPECT_EQ(sr.localBounds(), (Rect{0, 0, 2, 1}));
    renderScene(s, *renderer);
    EXPECT_TRUE(near(pixelAt(*renderer, 161, 89), kRed));
    EXPECT_TRUE(near(pixelAt(*renderer, 194, 73), kRed));
    EXPECT_FALSE(near(pixelAt(*renderer, 158, 89), kRed));
    EXPECT_FALSE(near(pixelAt(*renderer, 198, 89), kRed));
    EXPECT_FALSE(near(pixelAt(*renderer, 170, 92), kRed));
}

TEST_F(SceneRenderTest, DrawOrderFollowsLayerOrderThenTree) {
    Scene s("t");
    auto& a = spriteObject(s, "a", kRed, kRed, {4, 4});
    auto& b = spriteObject(s, "b", kBlue, kBlue, {4, 4});
    auto& c = spriteObject(s, "c", kGreen, kGreen, {4, 4});
    auto top = [&] {
        renderScene(s, *renderer);
        return pixelAt(*renderer, 160, 90);
    };
    EXPECT_TRUE(near(top(), kGreen));  // equal keys: the last in tree order is on top
    a.sortingOrder = 5;
    EXPECT_TRUE(near(top(), kRed));
    b.sortingLayer = 1;  // a layer beats any order
    EXPECT_TRUE(near(top(), kBlue));
    b.gameObject().hide();
    EXPECT_TRUE(near(top(), kRed));
    a.setEnabled(false);
    EXPECT_TRUE(near(top(), kGreen));
    c.color.a = 0;
    EXPECT_TRUE(near(top(), kSky));
}

TEST_F(SceneRenderTest, CanvasIsOneBlockAtItsOwnOrder) {
    Scene s("t");
    auto& world = spriteObject(s, "world", kRed, kRed, {4, 4});
    world.sortingOrder = 3;
    auto& canvasObj = s.createObject("Canvas");
    auto& canvas = canvasObj.addComponent<Block>();
    auto& back = spriteObject(s, "back", kGreen, kGreen, {4, 4}, &canvasObj);
    auto& front = spriteObject(s, "front", kBlue, kBlue, {2, 2}, &canvasObj);
    back.sortingOrder = 100;  // orders inside a block do not reach the world sort
    auto items = collectRenderables(s);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], &canvas);
    EXPECT_EQ(items[1], &world);

    renderScene(s, *renderer);
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 90), kRed));

    canvas.sortingOrder = 4;
    renderScene(s, *renderer);
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 90), kBlue));  // later child on top
    EXPECT_TRUE(near(pixelAt(*renderer, 160 + 27, 90), kGreen));
    front.gameObject().hide();
    renderScene(s, *renderer);
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 90), kGreen));
}

TEST_F(SceneRenderTest, BackgroundIsTheMainCameraColourAndPositionMovesTheView) {
    Scene s("t");
    auto& other = s.createObject("Side Camera").addComponent<Camera>();
    other.backgroundColor = Color::hex(kRed);
    auto& mainObj = s.createObject("Main Camera");
    auto& cam = mainObj.addComponent<Camera>();
    cam.backgroundColor = Color::hex(0x1B2440);
    mainObj.transform().localPosition = {2, 0, -10};
    auto& sr = spriteObject(s, "pic", kGreen, kGreen, {1, 1});
    renderScene(s, *renderer);
    EXPECT_TRUE(near(pixelAt(*renderer, 5, 5), 0x1B2440));
    // The camera is 2 units to the right, so the sprite at x 0 is 36 px left of the centre.
    EXPECT_TRUE(near(pixelAt(*renderer, 160 - 36, 90), kGreen));
    (void)sr;
}

TEST_F(SceneRenderTest, ScreenshotIsAReadablePngOfTheFrame) {
    Scene s("t");
    spriteObject(s, "pic", kRed, kBlue, {4, 2});
    renderScene(s, *renderer);
    std::string path = std::string(KELIME_BINARY_DIR) + "/render_screenshot_test.png";
    std::remove(path.c_str());
    ASSERT_TRUE(renderer->screenshot(path));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 320);
    EXPECT_EQ(png->h, 180);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + 90 * rgba->pitch + (160 - 24) * 4;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    std::remove(path.c_str());

    engine::log::setStderrEnabled(false);
    EXPECT_FALSE(renderer->screenshot("/nonexistent-dir/shot.png"));
    engine::log::setStderrEnabled(true);
}

TEST_F(SceneRenderTest, FrameFollowsTheScreenSize) {
    Scene s("t");
    Screen::setSize(200, 150);
    renderScene(s, *renderer);
    EXPECT_EQ(renderer->width(), 200);
    EXPECT_EQ(renderer->height(), 150);
    SDL_Surface* f = renderer->readPixels();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->w, 200);
    SDL_FreeSurface(f);
}

TEST_F(SceneRenderTest, TexturesOutlivingTheirRendererAreSafe) {
    auto tex = twoColourTexture(*renderer, 4, 4, kRed, kRed);
    EXPECT_EQ(tex->renderer(), renderer.get());
    renderer.reset();
    EXPECT_EQ(tex->renderer(), nullptr);
    tex.reset();  // must not free the texture a second time
}

}  // namespace

namespace {

// Things outside the camera cost nothing: sprites and panels past the frame's edges (or outside
// a clip) are skipped before any pixel work, while anything touching the frame is drawn.
TEST_F(SceneRenderTest, ThingsOutsideTheFrameAreNotDrawn) {
    renderer->beginFrame(Color::hex(kSky));
    RenderContext ctx(*renderer, view());
    auto tex = twoColourTexture(*renderer, 8, 8, kRed, kRed);
    Affine2 m;  // world units: the 320x180 frame spans about -8.9..8.9 by -5..5
    struct Case {
        Vec2 at;
        bool drawn;
    };
    for (Case c : {Case{{0, 0}, true}, Case{{9.3f, 0}, true}, Case{{-12, 0}, false},
                   Case{{0, 7}, false}, Case{{30, -30}, false}}) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        int calls = ctx.drawCalls(), culled = ctx.culled();
        m.tx = c.at.x;
        m.ty = c.at.y;
        ctx.drawTexture(*tex, nullptr, m, Rect::centered(0, 0, 1, 1));
        drawPanel(ctx, m, Rect::centered(0, 0, 1, 1), PanelStyle{});
        EXPECT_EQ(ctx.drawCalls() > calls, c.drawn);
        EXPECT_EQ(ctx.culled() - culled, c.drawn ? 0 : 2);
    }
    // A panel just outside the frame whose shadow reaches in is drawn.
    PanelStyle shadowed;
    shadowed.shadow = Color(0, 0, 0, 0.5f);
    shadowed.shadowOffset = {0, 2};
    m.tx = 0;
    m.ty = 5.6f;
    int calls = ctx.drawCalls();
    drawPanel(ctx, m, Rect::centered(0, 0, 1, 1), shadowed);
    EXPECT_GT(ctx.drawCalls(), calls);
    // Inside a clip, only what meets the clip.
    m.ty = 0;
    ctx.pushClip(Rect::centered(0, 0, 2, 2), Affine2{});
    calls = ctx.drawCalls();
    m.tx = 4;
    ctx.drawTexture(*tex, nullptr, m, Rect::centered(0, 0, 1, 1));
    EXPECT_EQ(ctx.drawCalls(), calls);
    ctx.popClip();
    renderer->endFrame();
}

}  // namespace
