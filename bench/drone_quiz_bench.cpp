// CPU time of one frame of the drone quiz scene "DQQ01" with three drones in flight, on the demo
// project's pictures and sounds: the frame alone (headless, no pixels) and the frame drawn by the
// software renderer at 1280x720. A drone nearing the top is put back at the bottom of the view,
// so all three keep flying (lifted bodies, triggers, propellers, the aiming mark).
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
#include "game/activities/drone_quiz/controller.h"
#include "game/catalogue/db_menager.h"
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct DronesInFlight {
    FrameRunner runner;
    FrameHooks hooks;
    std::unique_ptr<Renderer> renderer;
    int frame = 0;
    bool ok = false;

    explicit DronesInFlight(bool draw) {
        const std::string content = KELIME_BUILD_CONTENT_DIR;
        std::ifstream in(content + "/catalogue.json");
        std::stringstream text;
        text << in.rdbuf();
        game::firebaseController::proje = game::firebaseController::decodeProje(text.str());
        if (!game::firebaseController::proje) return;
        AppPaths::setDataDir(content + "/media");
        Settings::instance().setInt(game::settingsKey::tutorialDrone, 1);
        game::DBMenager::uniteID = "Hayvanlar";
        game::DBMenager::csmsName = "Drone Avı";
        game::DBMenager::csmsKey = "hayvan-drone";
        Screen::setSize(1280, 720);
        Random::seed(1);
        Time::resetAll();
        renderer = Renderer::createSoftware(1280, 720);
        Renderer::setCurrent(renderer.get());
        hooks.input = [](Scene& s) { s.service<EventSystem>().process(); };
        if (draw) hooks.render = [this](Scene& s) { renderScene(s, *renderer); };
        game::registerDroneQuizScene();
        SceneManager::loadImmediately("DQQ01");
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 300; ++i) step();  // the first drones are up
        ok = ctrl() && ctrl()->dronlar.size() == 3;
    }
    ~DronesInFlight() {
        SceneManager::shutdown();
        Renderer::setCurrent(nullptr);
        game::firebaseController::proje.reset();
    }
    game::gameManager* ctrl() {
        Scene* s = SceneManager::active();
        GameObject* obj = s ? s->find("gameController") : nullptr;
        return obj ? obj->getComponent<game::gameManager>() : nullptr;
    }
    void step() {
        runner.run(1.0 / 60, hooks);
        while (LocalLoads::count() > 0) {
            MainThread::drain();
            std::this_thread::yield();
        }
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
