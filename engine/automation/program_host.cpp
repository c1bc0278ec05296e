#include "engine/automation/program_host.h"

#include "engine/audio/audio_player.h"
#include "engine/automation/state_dump.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {
// Scripted pointers use an id of their own, above any real finger.
constexpr int kScriptPointer = 9;
}  // namespace

std::optional<Vec2> ProgramHost::screenCenter(GameObject& obj) {
    // A command may run before the scene's first layout pass (the first frame of a scene, or
    // right after objects moved): place everything first so the tap lands where it will be drawn.
    obj.scene().service<EventSystem>().updateLayout();
    return objectScreenCenter(obj);
}

void ProgramHost::setFocused(bool focused) {
    const bool paused = !focused;
    if (!Application::setPaused(paused)) return;
    AudioPlayer::setApplicationPaused(paused);
    Scene* scene = SceneManager::active();
    if (!scene) return;
    // Collected first: a handler may create or destroy objects.
    std::vector<Handle<Component>> targets;
    scene->forEach([&](GameObject& g) {
        for (auto& c : g.components())
            if (!c->isDestroyed() && c->isActiveAndEnabled()) targets.emplace_back(c.get());
    });
    for (auto& h : targets)
        if (Component* c = h.get()) c->onApplicationPause(paused);
}

void ProgramHost::resize(int width, int height) {
    Screen::setSize(width, height);
}

void ProgramHost::pointer(int phase, Vec2 px) {
    TouchPhase p = phase == 0   ? TouchPhase::Began
                   : phase == 1 ? TouchPhase::Moved
                                : TouchPhase::Ended;
    Input::injectPointer(kScriptPointer, p, px);
}

void ProgramHost::key(const std::string& name, bool down) {
    Input::injectKey(name, down);
}

void ProgramHost::axis(const std::string& name, float value) {
    Input::injectAxis(name, value);
}

bool ProgramHost::screenshot(const std::string& path, std::string& error) {
    if (renderer_.screenshot(path)) return true;
    error = "cannot write " + path;
    return false;
}

bool ProgramHost::dump(const std::string& path, std::string& error) {
    return writeStateDump(path, error);
}

bool ProgramHost::setSetting(const std::string& key, const nlohmann::json& value,
                             std::string& error) {
    return writeSettingValue(key, value, error);
}

std::optional<std::string> ProgramHost::textOf(GameObject& obj) {
    return objectText(obj);
}

}  // namespace engine
