#pragma once
// A scene with one canvas on a 1920x1080 screen, so one reference unit is one pixel:
// canvas point (x, y) is screen pixel (960 + x, 540 - y).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace uitest {

using namespace engine;

/// Writes every pointer callback it receives as "<event>:<object>" into a shared log.
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    bool wantsPointer() const override { return true; }
    void note(const char* what) { log->push_back(std::string(what) + ":" + gameObject().name); }
    void onPointerDown(const PointerEvent&) override { note("down"); }
    void onPointerUp(const PointerEvent&) override { note("up"); }
    void onPointerClick(const PointerEvent&) override { note("click"); }
    void onBeginDrag(const PointerEvent&) override { note("begin"); }
    void onDrag(const PointerEvent& e) override {
        note("drag");
        lastDelta = e.delta;
        lastWorld = e.worldPosition;
    }
    void onEndDrag(const PointerEvent&) override { note("end"); }
    Vec2 lastDelta;
    Vec3 lastWorld;
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::resetAll();
        Screen::setSize(1920, 1080);
        Input::reset();
        SceneManager::registerScene("ui", [this](Scene& s) {
            scene = &s;
            canvas = &createCanvas(s, "Canvas");
        });
        SceneManager::loadImmediately("ui");
    }
    void TearDown() override {
        SceneManager::shutdown();
        Input::reset();
        Screen::setSize(1280, 720);
    }

    static Vec2 px(float x, float y) { return {960 + x, 540 - y}; }

    /// A UI object with an Image, under `parent` (the canvas by default), centred at (x, y).
    GameObject& element(const std::string& name, float x, float y, Vec2 size = {100, 100},
                        GameObject* parent = nullptr) {
        GameObject& g = createUiObject(*scene, name, parent ? parent : &canvas->gameObject(), size);
        RectTransform::of(g).setAnchoredPosition({x, y});
        g.addComponent<Image>();
        return g;
    }

    /// Runs one frame; `feed` injects this frame's input after Input::beginFrame().
    void frame(const std::function<void()>& feed = {}) {
        FrameHooks hooks;
        hooks.input = [&](Scene& s) {
            Input::beginFrame();
            if (feed) feed();
            s.service<EventSystem>().process();
        };
        runner.run(1.0 / 60, hooks);
    }
    void press(Vec2 p, int id = 0) {
        frame([&] { Input::injectPointer(id, TouchPhase::Began, p); });
    }
    void move(Vec2 p, int id = 0) {
        frame([&] { Input::injectPointer(id, TouchPhase::Moved, p); });
    }
    void release(Vec2 p, int id = 0) {
        frame([&] { Input::injectPointer(id, TouchPhase::Ended, p); });
    }
    void tap(Vec2 p) {
        press(p);
        release(p);
    }

    EventSystem& events() { return scene->service<EventSystem>(); }

    Scene* scene = nullptr;
    Canvas* canvas = nullptr;
    FrameRunner runner;
    std::vector<std::string> log;
};

}  // namespace uitest
