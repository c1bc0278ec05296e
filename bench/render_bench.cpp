// A frame of a busy scene on the software renderer at 1280x720: a sky gradient, 300 UI-like
// buttons (rounded face, lip, outline, a word label) in a canvas block and 50 turned sprites. Also
// the same frame's CPU part alone: collecting, sorting and laying out the labels, without pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_context.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"

namespace {

using namespace engine;

// The sky behind everything.
struct Sky : Renderable {
    void draw(RenderContext& ctx) override {
        drawGradientRect(ctx, transform().localToWorld(), Rect::centered(0, 0, 17.8f, 10),
                         Color::hex(0x7CC8FF), Color::hex(0xE3F5FF), GradientDirection::Vertical);
    }
};

// Draws its subtree as one block, as a UI canvas does.
struct Block : Renderable {
    bool isCanvasRoot() const override { return true; }
    void draw(RenderContext& ctx) override { ctx.drawSubtree(gameObject(), this); }
};

// A button: panel plus label, its layout kept while the pixel scale stays the same.
struct Card : Renderable {
    Rect rect;
    PanelStyle panel;
    TextStyle textStyle;
    std::string label;
    TextLayout layout;
    float laidScale = -1;

    Rect textRect() const {
        return {rect.x, rect.y + panel.lipHeight, rect.w, rect.h - panel.lipHeight};
    }
    void relayout(float scale) {
        layout = layoutText(label, textStyle, textRect(), scale);
        laidScale = scale;
    }
    void draw(RenderContext& ctx) override {
        Affine2 m = transform().localToWorld();
        drawPanel(ctx, m, rect, panel);
        float scale = ctx.pixelScale(m);
        if (scale != laidScale) relayout(scale);
        ctx.drawText(layout, m);
    }
};

const char* kWords[] = {"elma",  "armut", "kiraz", "çilek", "üzüm",     "muz", "karpuz", "şeftali",
                        "incir", "ayva",  "kavun", "limon", "portakal", "nar", "erik",   "dut"};

const char* kStarSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="16" r="14" fill="#FFD23F"/>)"
    R"(<circle cx="11" cy="13" r="2.5" fill="#2B2D42"/><circle cx="21" cy="13" r="2.5" fill="#2B2D42"/></svg>)";

struct BusyScene {
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Scene> scene;
    std::vector<Card*> cards;

    BusyScene() {
        Screen::setSize(1280, 720);
        renderer = Renderer::createSoftware(1280, 720);
        Renderer::setCurrent(renderer.get());
        scene = std::make_unique<Scene>("bench");
        auto& cam = scene->createObject("Main Camera");
        cam.transform().localPosition = {0, 0, -10};
        cam.addComponent<Camera>().backgroundColor = Color::hex(0x7CC8FF);

        scene->createObject("sky").addComponent<Sky>().sortingLayer = -1;

        Random::seed(42);
        auto star = Sprite::create(Texture::fromSvg(kStarSvg, 128), "star");
        for (int i = 0; i < 50; ++i) {
            auto& g = scene->createObject("star" + std::to_string(i));
            g.transform().localPosition = {Random::range(-8.0f, 8.0f), Random::range(-4.5f, 4.5f),
                                           0};
            g.transform().localRotationZ = Random::range(0.0f, 360.0f);
            auto& sr = g.addComponent<SpriteRenderer>();
            sr.sprite = star;
            sr.sortingOrder = i % 3;
        }

        // 1920x1080 reference units over the 10-unit view, as the UI canvas maps them.
        auto& canvas = scene->createObject("Canvas");
        canvas.transform().localScale = {10.0f / 1080, 10.0f / 1080, 1};
        canvas.addComponent<Block>().sortingOrder = 10;
        for (int i = 0; i < 300; ++i) {
            int col = i % 20, row = i / 20;
            auto& g = scene->createObject("card" + std::to_string(i), &canvas);
            g.transform().localPosition = {-960 + 48 + col * 96.0f, 540 - 36 - row * 72.0f, 0};
            auto& c = g.addComponent<Card>();
            c.rect = Rect::centered(0, 0, 88, 64);
            c.panel.fill = Color::hex(i % 2 ? 0xFF8A3D : 0x3CCB6B);
            c.panel.lip = Color::hex(i % 2 ? 0xC85A17 : 0x1E9E4A);
            c.panel.lipHeight = 8;
            c.panel.radius = 14;
            c.panel.outlineWidth = 3;
            if (i % 10 == 0) c.panel.shadow = Color(0, 0, 0, 0.25f);
            c.textStyle.size = 26;
            c.textStyle.color = Color::white();
            c.textStyle.hAlign = HAlign::Center;
            c.textStyle.vAlign = VAlign::Middle;
            c.label = kWords[i % 16];
            cards.push_back(&c);
        }
    }
    ~BusyScene() {
        scene.reset();
        Renderer::setCurrent(nullptr);
    }
};

void BM_RenderFrameSoftware720p(benchmark::State& state) {
    BusyScene b;
    renderScene(*b.scene, *b.renderer);  // warm the text cache, as every later frame is
    for (auto _ : state) renderScene(*b.scene, *b.renderer);
    state.SetLabel("sky + 300 buttons with labels + 50 sprites");
}
BENCHMARK(BM_RenderFrameSoftware720p)->Unit(benchmark::kMillisecond);

void BM_FrameCpuCollectSortLayout(benchmark::State& state) {
    BusyScene b;
    std::vector<Renderable*> items;
    float scale = 720.0f / 1080.0f;  // screen pixels per reference unit at 720p
    for (auto _ : state) {
        collectRenderables(*b.scene, items);
        for (Card* c : b.cards) c->relayout(scale);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetLabel("every label laid out again");
}
BENCHMARK(BM_FrameCpuCollectSortLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
