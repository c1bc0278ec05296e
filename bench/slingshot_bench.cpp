// CPU time of one frame of the slingshot scene "SR01" while the pupil aims, on the demo project's
// pictures and sounds: the band held and swept along an arc behind the sling each frame, so the
// strips, the ball behind the pouch and the 25-point preview are all made again every frame, with
// both targets open. The frame alone (headless, no pixels) and the frame drawn by the software
// renderer at 1280x720.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/activity_scene_bench.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/activities/kinds.h"
#include "game/activities/slingshot/controller.h"
#include "game/activities/slingshot/sling.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct Aiming : ActivitySceneBench {
    bool ok = false;
    int tick = 0;

    explicit Aiming(bool draw) {
        if (!open({"Meyveler", "Sapan", "meyve-sapan", game::settingsKey::tutorialSlingShot, "SR01",
                   game::registerActivityKinds},
                  draw, [this](Scene&) { feedPointer(); }))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 60; ++i) step();  // the first word is asked, both targets open
        if (!ctrl() || !ctrl()->cevapBekleniyor || !sling()) return;
        hold(screenOf(sling()->gameObject().transform().position()));
        step();
        ok = sling()->isMouseDown;
    }
    game::slingshot::silingShotController* ctrl() {
        return find<game::slingshot::silingShotController>("silingShotController");
    }
    game::slingshot::SlingShot* sling() { return find<game::slingshot::SlingShot>("slingShot"); }
    void aimFrame() {
        // Around an arc behind the sling, as a pupil looks for the right angle.
        const Vec3 c = sling()->center->transform().position();
        const float a = 0.2f + 0.9f * float(0.5 + 0.5 * std::sin(++tick * 0.05));
        pointer = screenOf({c.x - 1.8f * std::cos(a), c.y - 1.8f * std::sin(a), 0});
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    Aiming play(draw);
    if (!play.ok) {
        state.SkipWithError("the slingshot did not reach aiming (is build/content there?)");
        return;
    }
    for (auto _ : state) play.aimFrame();
    state.counters["pulled"] = play.sling()->isMouseDown ? 1 : 0;
}

void BM_SlingshotAimingFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_SlingshotAimingFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_SlingshotAimingFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SlingshotAimingFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
