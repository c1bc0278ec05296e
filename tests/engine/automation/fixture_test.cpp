// Scripts against the qaFixture scene in-process: the same runner, host and frame as the program.
#include <gtest/gtest.h>

#include "app/qa/qa_fixture.h"
#include "engine/automation/program_host.h"
#include "engine/automation/script.h"
#include "engine/automation/state_dump.h"
#include "engine/core/frame.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {

// Runs `script` on qaFixture until it ends; returns the runner's status.
ScriptRunner::Status run(const std::string& script, std::string& message, int maxFrames = 2000,
                         const std::string& sceneName = "qaFixture") {
    Time::resetAll();
    Input::reset();
    qa::registerQaFixture();
    SceneManager::loadImmediately(sceneName);
    auto renderer = Renderer::createSoftware(1280, 720);
    ProgramHost host(*renderer);
    auto parsed = parseScript(script);
    EXPECT_EQ(parsed.error, "");
    ScriptRunner runner(parsed.commands, host);
    FrameRunner frames;
    FrameHooks hooks;
    hooks.input = [](Scene& s) { s.service<EventSystem>().process(); };
    hooks.render = [&](Scene& s) { renderScene(s, *renderer); };
    ScriptRunner::Status st = ScriptRunner::Status::Running;
    for (int i = 0; i < maxFrames; ++i) {
        Input::beginFrame();
        st = runner.beginFrame();
        if (st != ScriptRunner::Status::Running) break;
        frames.run(1.0 / 60, hooks);
    }
    message = runner.message();
    return st;
}

std::string textOf(const char* name) {
    auto* g = SceneManager::active()->find(name);
    return g && g->getComponent<Text>() ? g->getComponent<Text>()->plainText() : "(none)";
}

class Fixture : public ::testing::Test {
  protected:
    void TearDown() override {
        Time::setTimeScale(1);
        SceneManager::shutdown();
    }
};

TEST_F(Fixture, BackToBackTapsEachCount) {
    std::string msg;
    auto st =
        run("{\"tap\": \"addButton\"}\n{\"tap\": \"addButton\"}\n{\"tap\": \"disabledButton\"}\n"
            "{\"tap\": {\"path\": \"Canvas/panel/grid/card4\"}}\n",
            msg);
    EXPECT_EQ(st, ScriptRunner::Status::Done) << msg;
    EXPECT_EQ(textOf("counter"), "3");
}

TEST_F(Fixture, DragDropsOnTheZone) {
    std::string msg;
    auto st = run("{\"drag\": \"dragCard\", \"to\": \"dropZone\", \"seconds\": 0.3}\n", msg);
    EXPECT_EQ(st, ScriptRunner::Status::Done) << msg;
    EXPECT_EQ(textOf("dropText"), "bırakıldı");
}

// Hides its object when it starts, as a controller hides its play button until it is wanted.
class HideAtStart : public Behaviour {
  public:
    void start() override { gameObject().setActive(false); }
};

TEST_F(Fixture, ObjectsAreLookedForOnlyOnceTheSceneHasStarted) {
    // On the scene's first frame the object is still active, but its start is about to hide it:
    // a script that found it then would tap a button that is gone.
    SceneManager::registerScene(
        "hideAtStart", [](Scene& s) { s.createObject("playbutton").addComponent<HideAtStart>(); });
    std::string msg;
    auto st = run("{\"waitUntil\": {\"object\": \"playbutton\"}, \"timeout\": 0.5}\n", msg, 200,
                  "hideAtStart");
    EXPECT_EQ(st, ScriptRunner::Status::Failed);
    EXPECT_NE(msg.find("no active object"), std::string::npos) << msg;
}

}  // namespace
