// CPU time of one frame of the space runner scene "PGG01" at its busiest: the top speed (played
// 150 s and more), the field full of platforms (each lives 25 s, so about fifteen with their
// items at that speed), the astronaut jumping now and then, on the demo project's pictures and
// sounds. The frame alone (headless, no pixels) and drawn by the software renderer at 1280x720.
// The battery and the hearts are topped up, so the run never ends.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/core/scene_manager.h"
#include "game/activities/kinds.h"
#include "game/activities/space_runner/controller.h"
#include "game/activities/space_runner/runner.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;
using game::space_runner::spacePlatformController;
using game::space_runner::spacePlayerControl;

struct RunnerAtTopSpeed : ActivitySceneBench {
    bool ok = false;
    int frame = 0;

    explicit RunnerAtTopSpeed(bool draw) {
        if (!open({"Renkler", "Uzay Koşusu", "renk-kosu", game::settingsKey::tutorialSpacePlatform,
                   "PGG01", game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        auto* c = ctrl();
        if (!c) return;
        c->checkPlayable();
        c->gameTime = 150;
        for (int i = 0; i < 26 * 60; ++i) playFrame();  // a full field at the top speed
        ok = c->gameSpeed == 11 && !c->oyunBitti && c->player;
    }
    spacePlatformController* ctrl() { return find<spacePlatformController>("gameController"); }
    void playFrame() {
        auto* c = ctrl();
        c->bataryaPower = 100;
        c->playerCan = 3;
        if (++frame % 45 == 0)
            if (GameObject* p = c->player.get())
                if (auto* control = p->getComponent<spacePlayerControl>()) control->jump();
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    RunnerAtTopSpeed play(draw);
    if (!play.ok) {
        state.SkipWithError(
            "the space runner did not reach its top speed (is build/content there?)");
        return;
    }
    for (auto _ : state) play.playFrame();
}

void BM_SpaceRunnerFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_SpaceRunnerFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_SpaceRunnerFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SpaceRunnerFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
