// CPU time of one frame of the platformer "PGG02" at its busiest, on the demo project's pictures
// and sounds: the third level (the most platforms and enemies), its three enemies patrolling,
// the pictures floating, the robot running to and fro and jumping, the time bar counting down.
// The frame alone (headless, no pixels) and the frame drawn by the software renderer at
// 1280x720.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/input/input.h"
#include "game/activities/kinds.h"
#include "game/activities/platformer/character.h"
#include "game/activities/platformer/controller.h"

namespace {

using namespace engine;
using game::platformer::marioGameController;

struct ThirdLevel : ActivitySceneBench {
    bool ok = false;
    int frame = 0;

    explicit ThirdLevel(bool draw) {
        if (!open({"Meyveler", "Meyve Macerası", "meyve-macera", "marioPlatformTutorial", "PGG02",
                   game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 60; ++i) step();
        for (int level = 0; level < 2 && ctrl(); ++level) {
            ctrl()->sonrakiLevelYukle();
            for (int i = 0; i < 90; ++i) step();
        }
        ok = ctrl() && ctrl()->levelIndex == 2 && !ctrl()->levelItems().empty();
    }
    marioGameController* ctrl() { return find<marioGameController>("marioGameController"); }
    void playFrame() {
        // A second each way, a jump every two thirds of a second.
        const int f = frame++;
        if (f % 60 == 0) Input::injectAxis("Horizontal", (f / 60) % 2 ? -1.0f : 1.0f);
        Input::injectKey("Space", f % 40 == 0);
        ctrl()->currentTime = ctrl()->maxTime;  // the bench never runs out of time
        // Touches of pictures are not judged, so the jumps never end the level.
        if (auto* p = ctrl()->player->getComponent<game::platformer::marioPlayerController>())
            p->kontrol = false;
        step();
    }
    ~ThirdLevel() { Input::reset(); }
};

void run(benchmark::State& state, bool draw) {
    ThirdLevel level(draw);
    if (!level.ok) {
        state.SkipWithError("the third level did not come up (is build/content there?)");
        return;
    }
    for (auto _ : state) level.playFrame();
}

void BM_PlatformerBusiestFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_PlatformerBusiestFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_PlatformerBusiestFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PlatformerBusiestFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
