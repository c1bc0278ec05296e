// CPU time of one frame of the matching scene "HWL01" while a word card is being dragged, on the
// demo project's pictures and sounds: the frame alone (headless, no pixels) and the frame drawn
// by the software renderer at 1280x720. The pointer sweeps to and fro across the picture row, so
// the card keeps entering and leaving picture triggers and passing over the other word cards.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/core/frame.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/activities/matching/controller.h"
#include "game/catalogue/db_menager.h"
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct CardInHand {
    FrameRunner runner;
    FrameHooks hooks;
    std::unique_ptr<Renderer> renderer;
    TouchPhase phase = TouchPhase::Began;
    Vec2 pointer;
    bool touching = false;
    int frame = 0;
    bool ok = false;

    explicit CardInHand(bool draw) {
        const std::string content = KELIME_BUILD_CONTENT_DIR;
        std::ifstream in(content + "/catalogue.json");
        std::stringstream text;
        text << in.rdbuf();
        game::firebaseController::proje = game::firebaseController::decodeProje(text.str());
        if (!game::firebaseController::proje) return;
        AppPaths::setDataDir(content + "/media");
        Settings::instance().setInt(game::settingsKey::tutorialEsbul, 1);
        game::DBMenager::uniteID = "Hayvanlar";
        game::DBMenager::csmsName = "Eşleştir";
        game::DBMenager::csmsKey = "hayvan-esle";
        Screen::setSize(1280, 720);
        Random::seed(1);
        Time::resetAll();
        Input::reset();
        renderer = Renderer::createSoftware(1280, 720);
        Renderer::setCurrent(renderer.get());
        hooks.input = [this](Scene& s) {
            Input::beginFrame();
            if (touching) {
                Input::injectPointer(1, phase, pointer);
                phase = TouchPhase::Moved;
            }
            s.service<EventSystem>().process();
        };
        if (draw) hooks.render = [this](Scene& s) { renderScene(s, *renderer); };
        game::registerMatchingScene();
        SceneManager::loadImmediately("HWL01");
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 200 && ctrl() && !ctrl()->dogruCevap; ++i) step();
        GameObject* card = firstWordCard();
        if (!card) return;
        // Press on the card and carry it off; the drag begins past the threshold.
        const Vec3 at = Camera::main(*SceneManager::active())
                            .worldToScreen(Vec3(RectTransform::of(*card).worldCenter()));
        pointer = {at.x, at.y};
        touching = true;
        phase = TouchPhase::Began;
        step();
        pointer.y += 40;
        step();
        ok = card->parent() && card->parent()->name == "Canvas";
    }
    ~CardInHand() {
        SceneManager::shutdown();
        Renderer::setCurrent(nullptr);
        Input::reset();
        game::firebaseController::proje.reset();
    }
    game::eslestirController* ctrl() {
        Scene* s = SceneManager::active();
        GameObject* obj = s ? s->find("control") : nullptr;
        return obj ? obj->getComponent<game::eslestirController>() : nullptr;
    }
    GameObject* firstWordCard() {
        auto* c = ctrl();
        return c && c->txtItemParent && c->txtItemParent->childCount() > 0
                   ? c->txtItemParent->child(0)
                   : nullptr;
    }
    void step() {
        runner.run(1.0 / 60, hooks);
        while (LocalLoads::count() > 0) {
            MainThread::drain();
            std::this_thread::yield();
        }
    }
    void dragFrame() {
        // Two seconds across the picture row and two seconds back.
        const int t = frame++ % 240;
        const float k = t < 120 ? t / 120.0f : (240 - t) / 120.0f;
        pointer = {180 + k * 920, 300 + k * 140};
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    CardInHand play(draw);
    if (!play.ok) {
        state.SkipWithError(
            "the matching board did not come up or the drag did not begin (is build/content "
            "there?)");
        return;
    }
    for (auto _ : state) play.dragFrame();
}

void BM_MatchingDragFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_MatchingDragFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_MatchingDragFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_MatchingDragFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
