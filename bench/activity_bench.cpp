// CPU time of one frame of the card memory scene "MGL01" during play, on the demo project's
// pictures: the frame alone (headless, no pixels) and the frame drawn by the software renderer
// at 1280x720. Every 3 s of play a wrong pair is turned, so flips and bursts are in the mix.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/core/frame.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "game/activities/card_memory/controller.h"
#include "game/catalogue/db_menager.h"
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct CardMemoryInPlay {
    FrameRunner runner;
    FrameHooks hooks;
    std::unique_ptr<Renderer> renderer;
    int frame = 0;
    bool ok = false;

    explicit CardMemoryInPlay(bool draw) {
        const std::string content = KELIME_BUILD_CONTENT_DIR;
        std::ifstream in(content + "/catalogue.json");
        std::stringstream text;
        text << in.rdbuf();
        game::firebaseController::proje = game::firebaseController::decodeProje(text.str());
        if (!game::firebaseController::proje) return;
        AppPaths::setDataDir(content + "/media");
        Settings::instance().setInt(game::settingsKey::tutorialKart, 1);
        game::DBMenager::uniteID = "Hayvanlar";
        game::DBMenager::csmsName = "Hafıza Kartları";
        game::DBMenager::csmsKey = "hayvan-kart";
        Screen::setSize(1280, 720);
        Random::seed(1);
        Time::resetAll();
        renderer = Renderer::createSoftware(1280, 720);
        Renderer::setCurrent(renderer.get());
        hooks.input = [](Scene& s) { s.service<EventSystem>().process(); };
        if (draw) hooks.render = [this](Scene& s) { renderScene(s, *renderer); };
        game::registerCardMemoryScene();
        SceneManager::loadImmediately("MGL01");
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 400; ++i) step();  // past the preview
        ok = ctrl() && ctrl()->oyunBaladiIsOpen;
    }
    ~CardMemoryInPlay() {
        SceneManager::shutdown();
        Renderer::setCurrent(nullptr);
        game::firebaseController::proje.reset();
    }
    game::controller* ctrl() {
        Scene* s = SceneManager::active();
        GameObject* obj = s ? s->find("controller") : nullptr;
        return obj ? obj->getComponent<game::controller>() : nullptr;
    }
    void step() {
        runner.run(1.0 / 60, hooks);
        while (LocalLoads::count() > 0) {
            MainThread::drain();
            std::this_thread::yield();
        }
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
