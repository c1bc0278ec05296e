// CPU time of one frame of the card memory scene "MGL01" during play, on the demo project's
// pictures: the frame alone (headless, no pixels) and the frame drawn by the software renderer
// at 1280x720. Every 3 s of play a wrong pair is turned, so flips and bursts are in the mix.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/core/scene_manager.h"
#include "game/activities/card_memory/controller.h"
#include "game/activities/kinds.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct CardMemoryInPlay : ActivitySceneBench {
    int frame = 0;
    bool ok = false;

    explicit CardMemoryInPlay(bool draw) {
        if (!open({"Hayvanlar", "Hafıza Kartları", "hayvan-kart", game::settingsKey::tutorialKart,
                   "MGL01", game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 400; ++i) step();  // past the preview
        ok = ctrl() && ctrl()->oyunBaladiIsOpen;
    }
    game::card_memory::controller* ctrl() {
        return find<game::card_memory::controller>("controller");
    }
    // A wrong pair every 180 frames: the first cat and the first dog.
    void playFrame() {
        if (++frame % 180 == 0) {
            Scene& s = *SceneManager::active();
            GameObject* a = s.find("cat");
            GameObject* b = s.find("dog");
            if (a && b) {
                ctrl()->clickItem(*a);
                ctrl()->clickItem(*b);
            }
        }
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    CardMemoryInPlay play(draw);
    if (!play.ok) {
        state.SkipWithError("the card memory scene did not reach play (is build/content there?)");
        return;
    }
    for (auto _ : state) play.playFrame();
}

void BM_CardMemoryFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_CardMemoryFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_CardMemoryFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardMemoryFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
