// A frame of the menu scene drawn by the software renderer at 1280x720 while its scene
// transition ("sahneGecis", a full-screen gradient) fades in and out, beside the same frame with
// the overlay held at one alpha. A fade must cost no more than a still frame: goal <= 4 ms.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_manager.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/ui/image.h"
#include "game/catalogue/settings_keys.h"
#include "game/menu/game_menu_controller.h"
#include "game/menu/menu_scenes.h"

namespace {

using namespace engine;

bool openMenu(ActivitySceneBench& b) {
    return b.open(
        {"Hayvanlar", "", "", game::settingsKey::tutorialKart, "menu", game::registerMenuScenes},
        true);
}

struct MenuWithOverlay : ActivitySceneBench {
    GameObject* overlay = nullptr;
    bool ok = false;

    MenuWithOverlay() {
        if (!openMenu(*this)) return;
        for (int i = 0; i < 120; ++i) step();  // past the menu's own opening
        // The overlay is hidden between transitions; the menu controller keeps it.
        if (auto* ctrl = find<game::gameMenuController>("gameMenuController"))
            overlay = ctrl->sahneGecis.get();
        ok = overlay != nullptr;
    }
};

void BM_MenuSceneFadeFrameSoftware1280x720(benchmark::State& state) {
    MenuWithOverlay m;
    if (!m.ok) {
        state.SkipWithError("the menu did not open (is build/content there?)");
        return;
    }
    auto* anim = m.overlay->getComponent<Animator>();
    int frame = 0;
    for (auto _ : state) {
        // The transition's clip (1.4 s) again and again: every frame another alpha.
        if (frame++ % 84 == 0) {
            m.overlay->show();
            anim->play("sahneGecis");
        }
        m.step();
    }
    state.counters["shapeCacheBytes"] = double(m.renderer->shapeCache().bytes());
}
BENCHMARK(BM_MenuSceneFadeFrameSoftware1280x720)->Unit(benchmark::kMillisecond);

void BM_MenuSceneFixedAlphaFrameSoftware1280x720(benchmark::State& state) {
    MenuWithOverlay m;
    if (!m.ok) {
        state.SkipWithError("the menu did not open (is build/content there?)");
        return;
    }
    m.overlay->show();
    m.overlay->getComponent<Animator>()->play("bos");
    m.overlay->getComponent<Image>()->color.a = 0.6f;
    for (auto _ : state) m.step();
}
BENCHMARK(BM_MenuSceneFixedAlphaFrameSoftware1280x720)->Unit(benchmark::kMillisecond);

// The menu's first frame at 2560x1600 as a cold start draws it: no font open, nothing measured
// or drawn before (the text, glyph and shape caches empty).
void BM_MenuFirstFrameSoftware2560x1600(benchmark::State& state) {
    size_t glyphBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Fonts::closeAll();
        auto m = std::make_unique<ActivitySceneBench>();
        m->width = 2560;
        m->height = 1600;
        if (!openMenu(*m)) {
            state.SkipWithError("the menu did not open (is build/content there?)");
            return;
        }
        state.ResumeTiming();
        m->step();
        state.PauseTiming();
        glyphBytes = GlyphCache::instance().bytes();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["glyphCacheBytes"] = double(glyphBytes);
}
BENCHMARK(BM_MenuFirstFrameSoftware2560x1600)->Unit(benchmark::kMillisecond);

}  // namespace
