// A UI frame without drawing: the layout pass, pointer dispatch (a held pointer moving over the
// cards, so hit testing runs every frame) and the collection of renderables, on a scene with 300
// UI objects (panels, grids of word cards with labels and buttons, a time bar) and 50 sprites.
// Target: 1 ms of CPU per frame together.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/render_scene.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace {

using namespace engine;

struct UiScene {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("bench");
    std::vector<GameObject*> grids;
    size_t uiObjects = 0;

    UiScene() {
        Screen::setSize(1280, 720);
        Scene& s = *scene;
        Canvas& canvas = createCanvas(s, "Canvas");
        GameObject& root = canvas.gameObject();
        // 6 panels x (panel + grid + 24 cards x (card + label)) = 6 x 50 = 300 objects.
        for (int p = 0; p < 6; ++p) {
            GameObject& panel = createUiObject(s, "panel", &root, {600, 340});
            RectTransform::of(panel).place({float(p % 3) * 0.5f, float(p / 3)}, {0.5f, 0.5f},
                                           {0, 0}, {600, 340});
            panel.addComponent<Image>().setPanel(PanelStyle{});
            GameObject& grid = createUiObject(s, "grid", &panel, {580, 320});
            GridLayout& g = grid.addComponent<GridLayout>();
            g.cellSize = {90, 70};
            g.spacing = {8, 8};
            grids.push_back(&grid);
            for (int c = 0; c < 24; ++c) {
                GameObject& card = createUiObject(s, "card", &grid);
                card.addComponent<Image>().setPanel(PanelStyle{});
                card.addComponent<Button>();
                GameObject& label = createUiObject(s, "label", &card);
                RectTransform::of(label).setOffsets({0, 0}, {1, 1}, {0, 0}, {0, 0});
                label.addComponent<Text>().setText("word");
            }
        }
        for (int i = 0; i < 50; ++i) {
            GameObject& g = s.createObject("sprite");
            g.transform().localPosition = {float(i % 10) - 5, float(i / 10) - 2, 0};
            g.addComponent<SpriteRenderer>();
        }
        uiObjects = 6 * 50;
        Input::reset();
    }
};

void frame(Scene& s, EventSystem& es, std::vector<Renderable*>& out, Vec2 pointer, bool first) {
    Input::beginFrame();
    Input::injectPointer(0, first ? TouchPhase::Began : TouchPhase::Moved, pointer);
    es.process();
    es.updateLayout();  // the pass after late update
    collectRenderables(s, out);
}

void BM_UiFrame(benchmark::State& state) {
    UiScene ui;
    EventSystem& es = ui.scene->service<EventSystem>();
    std::vector<Renderable*> out;
    int i = 0;
    for (auto _ : state) {
        Vec2 p{float(100 + (i * 7) % 1000), float(100 + (i * 3) % 500)};
        frame(*ui.scene, es, out, p, i == 0);
        ++i;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["renderables"] = double(out.size());
    Input::reset();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

// The same with one grid laid out again every frame (a card shown or hidden).
void BM_UiFrameWithRelayout(benchmark::State& state) {
    UiScene ui;
    EventSystem& es = ui.scene->service<EventSystem>();
    std::vector<Renderable*> out;
    int i = 0;
    for (auto _ : state) {
        GameObject* card = ui.grids[size_t(i) % ui.grids.size()]->child(0);
        card->setActive(!card->activeSelf());
        Vec2 p{float(100 + (i * 7) % 1000), float(100 + (i * 3) % 500)};
        frame(*ui.scene, es, out, p, i == 0);
        ++i;
        benchmark::DoNotOptimize(out.data());
    }
    Input::reset();
}
BENCHMARK(BM_UiFrameWithRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
