// Cost of the engine's frame itself: an empty scene, and a scene of plain objects with
// behaviours and coroutines (no drawing).
#include <benchmark/benchmark.h>

#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

// Measures what one FrameRunner step costs, with an empty scene and with a populated one; each
// benchmark registers a scene, loads it, runs frames of 1/60 s and shuts the manager down.
struct Spinner : Behaviour {
    void update() override { transform().localRotationZ += 1.0f; }
};

// Never finishes by itself and holds a raw pointer, so the Spinner must outlive it. The scale
// stays at 1.1 until the next frame.
engine::Task pulse(Spinner* s) {
    for (;;) {
        co_await wait(0.25);
        s->transform().localScale.x = 1.1f;
        co_await nextFrame();
        s->transform().localScale.x = 1.0f;
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    SceneManager::registerScene("benchEmpty", [](Scene&) {});
    SceneManager::loadImmediately("benchEmpty");
    FrameRunner runner;
    for (auto _ : state) runner.run(1.0 / 60);
    SceneManager::shutdown();
}
BENCHMARK(BM_EmptyFrame);

// The 350 counts Spinners: 30 panels x 10 items + 50 sprites. With the canvas and the panels there
// are 381 objects, and 30 coroutines, one per panel.
void BM_FrameOf350ObjectsWithBehaviours(benchmark::State& state) {
    SceneManager::registerScene("benchObjects", [](Scene& s) {
        auto& canvas = s.createObject("Canvas");
        for (int i = 0; i < 30; ++i) {
            auto& panel = s.createObject("panel" + std::to_string(i), &canvas);
            for (int j = 0; j < 10; ++j) {
                auto& o = s.createObject("item", &panel);
                auto& sp = o.addComponent<Spinner>();
                if (j == 0) sp.startCoroutine(pulse(&sp));
            }
        }
        for (int i = 0; i < 50; ++i) s.createObject("sprite").addComponent<Spinner>();
    });
    SceneManager::loadImmediately("benchObjects");
    FrameRunner runner;
    for (auto _ : state) runner.run(1.0 / 60);
    SceneManager::shutdown();
}
BENCHMARK(BM_FrameOf350ObjectsWithBehaviours);

}  // namespace
