#include "engine/render/shapes.h"

#include <cmath>

#include "render_fixture.h"

using namespace engine;
using namespace rendertest;

namespace {

class ShapesTest : public FrameTest {};

// Local units are screen pixels here: a world map of 1/18 per unit cancels the camera's 18 px.
Affine2 pixelSpace() {
    Affine2 m;
    m.a = m.d = 1.0f / 18.0f;
    return m;
}

TEST_F(ShapesTest, RoundedRectCoversItsFaceAndLeavesCornersOpen) {
    // Unrotated (drawn through the shape cache) and turned 45 degrees (drawn as triangles):
    // both fill the face, leave the rounded-off corner open and soften the edge.
    for (float turn : {0.0f, 45.0f}) {
        SCOPED_TRACE(turn);
        renderer->beginFrame(Color::hex(0x000000));
        RenderContext ctx(*renderer, view());
        Affine2 m = pixelSpace();
        float c = std::cos(turn * kDegToRad), s = std::sin(turn * kDegToRad);
        Affine2 rot{c, s, -s, c, 0, 0};
        m = m * rot;
        // 120x80 px about the screen centre (160, 90), corner radius 30.
        drawRoundedRect(ctx, m, Rect::centered(0, 0, 120, 80), 30, Color::hex(0xFF8A3D));
        renderer->endFrame();
        EXPECT_TRUE(near(pixelAt(*renderer, 160, 90), 0xFF8A3D));
        if (turn == 0) {
            EXPECT_TRUE(near(pixelAt(*renderer, 102, 90), 0xFF8A3D));  // just inside the left edge
            EXPECT_TRUE(near(pixelAt(*renderer, 160, 52), 0xFF8A3D));  // just inside the top edge
            EXPECT_TRUE(near(pixelAt(*renderer, 102, 52), 0x000000));  // the rounded-off corner
            EXPECT_TRUE(near(pixelAt(*renderer, 97, 90), 0x000000));
        } else {
            EXPECT_TRUE(near(pixelAt(*renderer, 160 + 40, 90 - 10), 0xFF8A3D));
            // The corner at local (-60, 40) lies near screen (160 - 71, 90 - 14); rounded off.
            EXPECT_TRUE(near(pixelAt(*renderer, 160 - 69, 90 - 14), 0x000000));
        }
        // Somewhere on the corner arc a pixel is between the two colours.
        Snapshot frame(*renderer);
        int partial = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 160; ++x) {
                Rgba p = frame.at(x, y);
                partial += p.r > 30 && p.r < 225;
            }
        EXPECT_GT(partial, 0);
    }
}

// What a tween costs: on the GPU path a panel's masks are made once per style, whatever the
// size, colour or alpha; on the CPU a panel is one picture per size and colour, and a fade
// still draws nothing new.
TEST_F(ShapesTest, TweensDrawNoNewShapesBeyondWhatTheirPathNeeds) {
    for (bool gpu : {true, false}) {
        SCOPED_TRACE(gpu ? "gpu path" : "cpu path");
        renderer->drawAsGpu(gpu);
        ShapeCache& cache = renderer->shapeCache();
        cache.clear();
        PanelStyle st;
        st.lipHeight = 8;
        st.outlineWidth = 3;
        st.shadow = Color(0, 0, 0, 0.3f);
        auto frame = [&](float size, Color fill, float alpha) {
            renderer->beginFrame(Color::white());
            RenderContext ctx(*renderer, view());
            ctx.alpha = alpha;
            st.fill = fill;
            for (int i = 0; i < 4; ++i) {
                Affine2 m = pixelSpace();
                m.tx = (i - 2) * 2.0f;  // the same panel at other places
                drawPanel(ctx, m, Rect::centered(0, 0, size, size), st);
            }
            renderer->endFrame();
        };
        frame(60, Color::hex(0xFFF8E7), 1);
        uint64_t made = cache.draws();
        EXPECT_GT(made, 0u);
        for (float alpha : {0.2f, 0.5f, 0.8f}) frame(60, Color::hex(0xFFF8E7), alpha);
        EXPECT_EQ(cache.draws(), made) << "a fade";
        for (float size : {64.0f, 90.0f, 150.0f}) frame(size, Color::hex(0xFF8A3D), 1);
        if (gpu)
            EXPECT_EQ(cache.draws(), made) << "a scale tween and a tint";
        else
            EXPECT_EQ(cache.draws(), made + 3) << "one picture per size";
        // A panel of another style (another radius) needs its own.
        st.radius = 12;
        uint64_t before = cache.draws();
        frame(60, Color::hex(0xFFF8E7), 1);
        EXPECT_GT(cache.draws(), before);
    }
    renderer->drawAsGpu(false);
}

// Both paths draw the same pixels, within rounding. (A rounded gradient goes through textured
// triangles on the GPU path, which SDL's software rasteriser samples a texel off.)
TEST_F(ShapesTest, GpuPathDrawsTheSoftwarePicture) {
    PanelStyle st;
    st.fill = Color::hex(0xFF8A3D);
    st.lip = Color::hex(0xC85A17);
    st.lipHeight = 7.5f;
    st.radius = 14;
    st.outlineWidth = 3;
    st.shadow = Color(0, 0, 0, 0.25f);
    st.shadowOffset = {1.5f, -5.25f};
    auto draw = [&](bool gpu) {
        renderer->drawAsGpu(gpu);
        renderer->beginFrame(Color::hex(0x7CC8FF));
        RenderContext ctx(*renderer, view());
        drawPanel(ctx, pixelSpace(), Rect::centered(-60, 0, 130, 90), st);
        drawEllipse(ctx, pixelSpace(), {80, -50}, {60, 25}, Color::hex(0x7ED957));
        // Odd sizes: the GPU path's mirrored quarters must meet on the shared middle row and
        // column without a seam or a doubled line.
        drawEllipse(ctx, pixelSpace(), {100, 50}, {20.5f, 13.5f}, Color::hex(0x2B2D42));
        ctx.alpha = 0.5f;
        drawGradientRect(ctx, pixelSpace(), Rect::centered(0, 0, 320, 40), Color::hex(0x8B5CF6),
                         Color::hex(0x7CC8FF), GradientDirection::Horizontal);
        renderer->endFrame();
        return std::make_unique<Snapshot>(*renderer);
    };
    auto cpu = draw(false);
    auto gpu = draw(true);
    renderer->drawAsGpu(false);
    int worst = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            Rgba a = cpu->at(x, y), b = gpu->at(x, y);
            worst =
                std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 8);
}

TEST_F(ShapesTest, ShapeCacheStaysWithinItsByteBudget) {
    ShapeCache& cache = renderer->shapeCache();
    size_t budget = cache.budget();
    cache.setBudget(256 * 1024);
    renderer->beginFrame(Color::white());
    RenderContext ctx(*renderer, view());
    // Ellipses are kept per pixel size: a growing one asks for many masks.
    for (int i = 0; i < 60; ++i)
        drawEllipse(ctx, pixelSpace(), {0, 0}, {20.0f + i * 2, 15.0f + i}, Color::hex(0x7ED957));
    // Far larger than the budget allows: drawn as triangles, never kept.
    drawEllipse(ctx, pixelSpace(), {0, 0}, {2000, 1500}, Color::hex(0x7ED957));
    renderer->endFrame();
    EXPECT_LE(cache.bytes(), cache.budget());
    EXPECT_GT(cache.size(), 1u);
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 90), 0x7ED957));
    cache.setBudget(budget);
}

// What the frames no longer draw (a scene left behind, the sizes a tween went through) is let
// go; what is on screen stays however long it is shown.
TEST_F(ShapesTest, ShapeCacheLetsGoOfShapesNoFrameDraws) {
    ShapeCache& cache = renderer->shapeCache();
    cache.clear();
    auto frame = [&](bool tweenStep) {
        renderer->beginFrame(Color::white());
        RenderContext ctx(*renderer, view());
        drawEllipse(ctx, pixelSpace(), {0, 0}, {40, 30}, Color::hex(0x7ED957));
        if (tweenStep) drawEllipse(ctx, pixelSpace(), {0, 0}, {61, 47}, Color::hex(0x7ED957));
        renderer->endFrame();
    };
    frame(true);
    const size_t both = cache.bytes();
    for (uint64_t i = 0; i < ShapeCache::kKeepFrames; ++i) frame(false);
    EXPECT_EQ(cache.bytes(), both) << "kept while recently drawn";
    frame(false);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_LT(cache.bytes(), both);
    const uint64_t made = cache.draws();
    for (int i = 0; i < 300; ++i) frame(false);
    EXPECT_EQ(cache.draws(), made) << "the shape on screen is never drawn again";
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 90), 0x7ED957));
}

// A scale tween asks for a new picture in every frame: those pass through a small trial part
// of the budget, while a scene's pictures (however many its first frame makes) are kept and
// never drawn twice.
TEST_F(ShapesTest, ShapeCacheKeepsTweenSizesOnTrialOnly) {
    ShapeCache& cache = renderer->shapeCache();
    const size_t budget = cache.budget();
    cache.clear();
    cache.setBudget(1024 * 1024);
    auto frame = [&](float tween) {
        renderer->beginFrame(Color::white());
        RenderContext ctx(*renderer, view());
        // 12 still ellipses of about 32 KiB each: more than the trial part (128 KiB) holds.
        for (int i = 0; i < 12; ++i)
            drawEllipse(ctx, pixelSpace(), {0, 0}, {40.0f + i, 30}, Color::hex(0x7ED957));
        if (tween > 0)
            drawEllipse(ctx, pixelSpace(), {0, 0}, {tween, tween * 0.75f}, Color::hex(0xFF8A3D));
        renderer->endFrame();
    };
    frame(0);
    const uint64_t scene = cache.draws();
    EXPECT_EQ(scene, 12u);
    EXPECT_GT(cache.bytes(), cache.budget() / 8);
    frame(0);
    EXPECT_EQ(cache.draws(), scene) << "the first frame's pictures all stay";
    EXPECT_EQ(cache.trialBytes(), 0u);
    const size_t kept = cache.bytes();
    for (int i = 0; i < 60; ++i) frame(30.0f + 0.5f * i);
    EXPECT_EQ(cache.draws(), scene + 60) << "one picture per tween size, the scene's kept";
    // Past sizes stay within the trial part; the last one (at most 1/8 of the budget here) and
    // the one before it may come on top.
    EXPECT_LE(cache.trialBytes(), 3 * cache.budget() / 8);
    EXPECT_EQ(cache.bytes(), kept + cache.trialBytes());
    cache.setBudget(budget);
}

TEST_F(ShapesTest, OutlineIsDrawnInsideTheEdgeOnly) {
    renderer->beginFrame(Color::hex(0xFFFFFF));
    RenderContext ctx(*renderer, view());
    PanelStyle st;
    st.radius = 10;
    st.outlineWidth = 6;
    st.fill = Color::hex(0xFFF8E7);
    drawPanel(ctx, pixelSpace(), Rect::centered(0, 0, 100, 60), st);
    renderer->endFrame();
    EXPECT_TRUE(near(pixelAt(*renderer, 113, 90), 0x2B2D42));  // 3 px inside the left edge
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 90), 0xFFF8E7));
    EXPECT_TRUE(near(pixelAt(*renderer, 105, 90), 0xFFFFFF));
}

TEST_F(ShapesTest, ButtonLipIsADarkerBandUnderTheFace) {
    renderer->beginFrame(Color::hex(0xFFFFFF));
    RenderContext ctx(*renderer, view());
    PanelStyle st;
    st.fill = Color::hex(0xFF8A3D);
    st.lip = Color::hex(0xC85A17);
    st.lipHeight = 12;
    st.radius = 8;
    drawPanel(ctx, pixelSpace(), Rect::centered(0, 0, 100, 60), st);
    renderer->endFrame();
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 115), 0xC85A17));  // bottom band (screen y 108..120)
    EXPECT_TRUE(near(pixelAt(*renderer, 160, 80), 0xFF8A3D));
}

TEST_F(ShapesTest, GradientsRunFromTheirStartColour) {
    struct Case {
        GradientDirection dir;
        int startX, startY, endX, endY;
    };
    for (Case c : {Case{GradientDirection::Vertical, 160, 1, 160, 178},
                   Case{GradientDirection::Horizontal, 1, 90, 318, 90}}) {
        renderer->beginFrame(Color::hex(0x000000));
        RenderContext ctx(*renderer, view());
        drawGradientRect(ctx, pixelSpace(), Rect::centered(0, 0, 320, 180), Color::hex(0x7CC8FF),
                         Color::hex(0xE3F5FF), c.dir);
        renderer->endFrame();
        EXPECT_TRUE(near(pixelAt(*renderer, c.startX, c.startY), 0x7CC8FF, 8));
        EXPECT_TRUE(near(pixelAt(*renderer, c.endX, c.endY), 0xE3F5FF, 8));
        // Halfway is the mean of the two colours.
        EXPECT_TRUE(near(pixelAt(*renderer, (c.startX + c.endX) / 2, (c.startY + c.endY) / 2),
                         0xB0DEFF, 8));
    }
}

TEST_F(ShapesTest, EllipseAndSoftShadow) {
    renderer->beginFrame(Color::hex(0xFFFFFF));
    RenderContext ctx(*renderer, view());
    drawEllipse(ctx, pixelSpace(), {-80, 0}, {40, 20}, Color::hex(0x7ED957));
    drawShadow(ctx, pixelSpace(), Rect::centered(70, 0, 60, 60), 10, 20, Color(0, 0, 0, 1));
    renderer->endFrame();
    EXPECT_TRUE(near(pixelAt(*renderer, 80, 90), 0x7ED957));
    EXPECT_TRUE(near(pixelAt(*renderer, 80 + 36, 90), 0x7ED957));  // inside along x
    EXPECT_TRUE(near(pixelAt(*renderer, 80, 90 - 24), 0xFFFFFF));  // outside along y
    EXPECT_TRUE(near(pixelAt(*renderer, 230, 90), 0x000000));
    // The shadow fades: darker inside its edge than just outside, clear well outside.
    Rgba inner = pixelAt(*renderer, 200 + 4, 90), outer = pixelAt(*renderer, 200 - 4, 90);
    EXPECT_LT(inner.r, outer.r);
    EXPECT_TRUE(near(pixelAt(*renderer, 200 - 14, 90), 0xFFFFFF));
}

TEST_F(ShapesTest, ClipAndGroupAlphaLimitWhatIsDrawn) {
    renderer->beginFrame(Color::hex(0x000000));
    RenderContext ctx(*renderer, view());
    Affine2 px = pixelSpace();
    Rect screen = Rect::centered(0, 0, 320, 180);
    ctx.pushClip(Rect{-160, -90, 160, 180}, px);  // the left half
    ctx.pushClip(Rect{-200, 0, 400, 90}, px);     // and the top half of that
    drawRoundedRect(ctx, px, screen, 0, Color::hex(0xFF0000));
    ctx.popClip();
    ctx.alpha = 0.5f;
    drawRoundedRect(ctx, px, Rect{-160, -90, 320, 90}, 0, Color::hex(0x00FF00));  // bottom half
    ctx.alpha = 1;
    ctx.popClip();
    ctx.pushClip(Rect{0, 0, 0, 0}, px);  // empty: nothing at all
    drawRoundedRect(ctx, px, screen, 0, Color::hex(0x0000FF));
    ctx.popClip();
    renderer->endFrame();
    Snapshot f(*renderer);
    EXPECT_TRUE(near(f.at(40, 40), 0xFF0000));      // top-left quarter
    EXPECT_TRUE(near(f.at(280, 40), 0x000000));     // outside the first clip
    EXPECT_TRUE(near(f.at(40, 140), 0x008000, 2));  // half green, still clipped to the left
    EXPECT_TRUE(near(f.at(280, 140), 0x000000));
}

}  // namespace
