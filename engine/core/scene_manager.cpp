/*
 * Keeps scene builders by name and swaps the active scene, with all shared state in the one
 * Registry behind reg(). load and loadAsync only record a request, which applyPending carries out
 * later, while loadImmediately switches on the spot. A background load is built step by step by
 * stepBackgroundLoad into a dormant staging scene, which applyPending then activates. Both routes
 * restart the scene clock before activate drops the old scene, wakes the new one and calls
 * onSwitch.
 */
#include "engine/core/scene_manager.h"

#include <map>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
struct Registry {
    std::map<std::string, std::vector<SceneBuilder>> builders;
    std::unique_ptr<Scene> active;
    // Empty means no request; a second load in the same frame replaces the first.
    std::string pending;
    std::shared_ptr<AsyncSceneLoad> async;
    std::function<void(Scene&)> onSwitch;
};
Registry& reg() {
    static Registry r;
    return r;
}

// The clock restarts before anything of the new scene can read it (a wait started in awake
// counts from 0).
void dropActive() {
    Time::resetSceneClock();
}

// reset() nulls r.active before deleting, so SceneManager::active() returns null while the old
// scene's destructors run. onSwitch comes last, when the new scene is already awake.
void activate(std::unique_ptr<Scene> next) {
    auto& r = reg();
    // The old scene is dropped before the new one wakes, so its destructors never see the new
    // one as active.
    r.active.reset();
    r.active = std::move(next);
    r.active->wake();
    log::info("scene: " + r.active->name());
    if (r.onSwitch) r.onSwitch(*r.active);
}

// The old scene stays alive and active while the steps run, so both exist until activate.
void buildAndActivate(const std::string& name) {
    dropActive();
    auto scene = std::make_unique<Scene>(name);
    for (auto& step : reg().builders[name]) step(*scene);
    activate(std::move(scene));
}
}  // namespace

void SceneManager::registerScene(const std::string& name, SceneBuilder build) {
    reg().builders[name] = {std::move(build)};
}

void SceneManager::registerScene(const std::string& name, std::vector<SceneBuilder> steps) {
    reg().builders[name] = std::move(steps);
}

bool SceneManager::has(const std::string& name) {
    return reg().builders.count(name) > 0;
}

std::vector<std::string> SceneManager::registeredNames() {
    std::vector<std::string> out;
    for (auto& [k, v] : reg().builders) out.push_back(k);
    return out;
}

bool SceneManager::load(const std::string& name) {
    if (!has(name)) {
        log::error("scene load failed: no scene named \"" + name + "\"");
        return false;
    }
    reg().pending = name;
    return true;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadAsync(const std::string& name) {
    if (!has(name)) {
        log::error("scene load failed: no scene named \"" + name + "\"");
        return nullptr;
    }
    auto op = std::make_shared<AsyncSceneLoad>();
    op->name_ = name;
    reg().async = op;
    return op;
}

Scene* SceneManager::active() {
    return reg().active.get();
}

std::string SceneManager::activeName() {
    return reg().active ? reg().active->name() : "";
}

bool SceneManager::loadImmediately(const std::string& name) {
    if (!has(name)) {
        log::error("scene load failed: no scene named \"" + name + "\"");
        return false;
    }
    // Cancels an earlier request, which applyPending would otherwise carry out over this switch.
    reg().pending.clear();
    buildAndActivate(name);
    return true;
}

void SceneManager::stepBackgroundLoad() {
    auto& r = reg();
    auto op = r.async;
    if (!op || op->done_) return;
    auto& steps = r.builders[op->name_];
    if (!op->staging_) {
        // Built in the background: its components wake only when it becomes the active scene.
        op->staging_ = std::make_unique<Scene>(op->name_);
        op->staging_->setDormant(true);
    }
    if (op->nextStep_ < steps.size()) {
        try {
            steps[op->nextStep_](*op->staging_);
        } catch (const std::exception& e) {
            log::error("scene \"" + op->name_ + "\" failed to build: " + e.what());
            // The running scene is untouched by a failed build; the caller's handle reports both
            // done and failed.
            op->failed_ = true;
            op->done_ = true;
            op->staging_.reset();
            r.async.reset();
            return;
        }
        ++op->nextStep_;
    }
    // With four steps the first call gives 0.25. An empty list gives 1 instead of dividing by
    // zero.
    op->progress_ = steps.empty() ? 1.0f : float(op->nextStep_) / float(steps.size());
    if (op->nextStep_ >= steps.size()) op->done_ = true;
}

bool SceneManager::applyPending() {
    auto& r = reg();
    // A finished background load wins over a plain load requested in the same frame.
    if (r.async && r.async->done_ && r.async->staging_) {
        auto op = r.async;
        r.async.reset();
        r.pending.clear();
        auto next = std::move(op->staging_);
        dropActive();
        activate(std::move(next));
        return true;
    }
    if (r.pending.empty()) return false;
    std::string name = std::move(r.pending);
    r.pending.clear();
    // A plain load abandons an unfinished background load, so its handle stops advancing.
    r.async.reset();
    buildAndActivate(name);
    return true;
}

void SceneManager::shutdown() {
    auto& r = reg();
    r.async.reset();
    r.pending.clear();
    r.active.reset();
}

void SceneManager::setOnSwitch(std::function<void(Scene&)> fn) {
    reg().onSwitch = std::move(fn);
}

}  // namespace engine
