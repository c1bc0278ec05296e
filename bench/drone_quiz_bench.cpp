// CPU time of one frame of the drone quiz scene "DQQ01" with three drones in flight, on the demo
// project's pictures and sounds: the frame alone (headless, no pixels) and the frame drawn by the
// software renderer at 1280x720. A drone nearing the top is put back at the bottom of the view,
// so all three keep flying (lifted bodies, triggers, propellers, the aiming mark).
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/core/scene_manager.h"
#include "game/activities/drone_quiz/controller.h"
#include "game/activities/kinds.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct DronesInFlight : ActivitySceneBench {
    bool ok = false;

    explicit DronesInFlight(bool draw) {
        if (!open({"Hayvanlar", "Drone Avı", "hayvan-drone", game::settingsKey::tutorialDrone,
                   "DQQ01", game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 300; ++i) step();  // the first drones are up
        ok = ctrl() && ctrl()->dronlar.size() == 3;
    }
    game::drone_quiz::gameManager* ctrl() {
        return find<game::drone_quiz::gameManager>("gameController");
    }
    void playFrame() {
        for (auto& h : ctrl()->dronlar)
            if (GameObject* d = h.get()) {
                const Vec3 p = d->transform().position();
                if (p.y > 3.5f) d->transform().setPosition({p.x, -4.0f, p.z});
            }
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    DronesInFlight play(draw);
    if (!play.ok) {
        state.SkipWithError("the drone quiz did not launch its drones (is build/content there?)");
        return;
    }
    for (auto _ : state) play.playFrame();
}

void BM_DroneQuizFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_DroneQuizFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_DroneQuizFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_DroneQuizFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
