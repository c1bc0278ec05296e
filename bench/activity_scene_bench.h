#pragma once
// An activity scene of the demo project opened for a frame benchmark: the demo catalogue
// decoded, the activity selected, its tutorial marked as seen, the scene built and stepped at
// 1/60 s with local loads finished between frames (as a headless run does).
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/frame.h"
#include "engine/core/main_thread.h"
#include "engine/core/math.h"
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
#include "game/catalogue/firebase_controller.h"
#include "game/catalogue/selection_state.h"

struct ActivitySceneBench {
    struct Choice {
        std::string unit, csmsName, csmsKey, tutorialKey, scene;
        std::function<void()> registerScene;
    };

    engine::FrameRunner runner;
    engine::FrameHooks hooks;
    std::unique_ptr<engine::Renderer> renderer;
    /// The screen the scene is opened and drawn at.
    int width = 1280, height = 720;

    /// Opens the chosen activity; drawn at width x height by the software renderer when `draw`. The
    /// input hook, if given, runs before the event system each frame. False without the demo
    /// project's catalogue.
    bool open(const Choice& c, bool draw, std::function<void(engine::Scene&)> input = {}) {
        using namespace engine;
        Input::reset();
        const std::string content = KELIME_BUILD_CONTENT_DIR;
        std::ifstream in(content + "/catalogue.json");
        std::stringstream text;
        text << in.rdbuf();
        game::firebaseController::proje = game::firebaseController::decodeProje(text.str());
        if (!game::firebaseController::proje) return false;
        AppPaths::setDataDir(content + "/media");
        Settings::instance().setInt(c.tutorialKey, 1);
        game::DBMenager::uniteID = c.unit;
        game::DBMenager::csmsName = c.csmsName;
        game::DBMenager::csmsKey = c.csmsKey;
        Screen::setSize(width, height);
        Random::seed(1);
        Time::resetAll();
        renderer = Renderer::createSoftware(width, height);
        Renderer::setCurrent(renderer.get());
        hooks.input = [input](Scene& s) {
            if (input) input(s);
            s.service<EventSystem>().process();
        };
        if (draw) hooks.render = [this](Scene& s) { renderScene(s, *renderer); };
        c.registerScene();
        return SceneManager::loadImmediately(c.scene);
    }

    ~ActivitySceneBench() {
        engine::Input::reset();  // a pointer left held would only move in the next round
        engine::SceneManager::shutdown();
        engine::Renderer::setCurrent(nullptr);
        game::firebaseController::proje.reset();
    }

    void step() {
        runner.run(1.0 / 60, hooks);
        while (engine::LocalLoads::count() > 0) {
            engine::MainThread::drain();
            std::this_thread::yield();
        }
    }

    /// A finger held on the screen: after hold(), every frame presses (the first) or moves it to
    /// `pointer`. Benches that drag pass `[this](engine::Scene&) { feedPointer(); }` to open().
    engine::Vec2 pointer;
    void hold(engine::Vec2 at) {
        pointer = at;
        holding_ = true;
        pressed_ = false;
    }
    bool holding() const { return holding_; }
    void feedPointer() {
        engine::Input::beginFrame();
        if (!holding_) return;
        engine::Input::injectPointer(
            1, pressed_ ? engine::TouchPhase::Moved : engine::TouchPhase::Began, pointer);
        pressed_ = true;
    }
    /// Where the world point `world` is on the screen.
    engine::Vec2 screenOf(engine::Vec3 world) const {
        const engine::Vec3 p =
            engine::Camera::main(*engine::SceneManager::active()).worldToScreen(world);
        return {p.x, p.y};
    }

    /// The component T on the active scene's object `name`, or null.
    template <class T>
    T* find(const char* name) const {
        engine::Scene* s = engine::SceneManager::active();
        engine::GameObject* obj = s ? s->find(name) : nullptr;
        return obj ? obj->getComponent<T>() : nullptr;
    }

  private:
    bool holding_ = false;
    bool pressed_ = false;
};
