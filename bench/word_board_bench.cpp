// CPU time of one frame of the picture-word board "VL01" at its busiest, on the demo project's
// pictures and sounds: "listen to all" reading (a card lit and pulsing), a card turning on
// every frame, the clouds scrolling and the sun turning. The frame alone (headless, no pixels)
// and the frame drawn by the software renderer at 1280x720. Then the decorations alone: one
// frame of a scene of 200 decorated objects against the same objects bare.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/anim/tiled_texture_renderer.h"
#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "game/activities/kinds.h"
#include "game/activities/word_board/controller.h"
#include "game/decor/decor.h"

namespace {

using namespace engine;
using game::word_board::kelimeTahtasiController;

struct BoardReading : ActivitySceneBench {
    bool ok = false;
    size_t next = 0;

    explicit BoardReading(bool draw) {
        if (!open({"Renkler", "Renk Kartları", "renk-kart", game::word_board::kTutorialKey, "VL01",
                   game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 90; ++i) step();  // the board is in
        ok = ctrl() && ctrl()->kartlar.size() == 9;
    }
    kelimeTahtasiController* ctrl() {
        return find<kelimeTahtasiController>("kelimeTahtasiController");
    }
    void playFrame() {
        auto& c = *ctrl();
        if (c.dinlenen < 0) c.hepsiniOku();  // reading again once it has read the nine
        if (GameObject* card = c.kartlar[next++ % c.kartlar.size()].get()) c.kartTiklandi(*card);
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    BoardReading board(draw);
    if (!board.ok) {
        state.SkipWithError("the board did not deal its nine cards (is build/content there?)");
        return;
    }
    for (auto _ : state) board.playFrame();
}

void BM_WordBoardBusiestFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_WordBoardBusiestFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_WordBoardBusiestFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_WordBoardBusiestFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// 200 objects, each a fitted background, a scrolling texture, a turning and a spinning prop when
// `decorated` (800 behaviours), else the same objects bare: the difference is what they cost.
void decorFrame(benchmark::State& state, bool decorated) {
    SceneManager::registerScene("benchDecor", [decorated](Scene& s) {
        for (int i = 0; i < 200; ++i) {
            auto& o = s.createObject("prop" + std::to_string(i));
            if (!decorated) continue;
            o.addComponent<TiledTextureRenderer>().setEnabled(false);  // scrolled, not drawn
            o.addComponent<game::decor::BacgroundController>();
            o.addComponent<game::decor::BackgroundSlider>().speed = 0.1f;
            o.addComponent<game::decor::RotateAnim>().speed = 30;
            o.addComponent<game::decor::rotate>();
        }
    });
    SceneManager::loadImmediately("benchDecor");
    FrameRunner runner;
    for (auto _ : state) runner.run(1.0 / 60);
    SceneManager::shutdown();
}
void BM_Frame200DecoratedObjects(benchmark::State& state) {
    decorFrame(state, true);
}
void BM_Frame200BareObjects(benchmark::State& state) {
    decorFrame(state, false);
}
BENCHMARK(BM_Frame200DecoratedObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame200BareObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
