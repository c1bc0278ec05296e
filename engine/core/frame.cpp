/*
 * Turns uneven frame times into whole fixed steps, carrying the rest over in accumulator_, and
 * runs the scene's other phases around them.
 */
#include "engine/core/frame.h"

#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace engine {

void FrameRunner::run(double realDtSec, const FrameHooks& hooks) {
    Time::beginFrame(realDtSec);
    MainThread::drain();
    SceneManager::stepBackgroundLoad();
    Scene* scene = SceneManager::active();
    lastFixedSteps_ = 0;
    if (scene) {
        if (hooks.input) hooks.input(*scene);
        accumulator_ += Time::deltaTime();
        const double step = Time::fixedDeltaTime();
        // With a step of 0.02, a frame of 0.05 runs two steps and leaves 0.01.
        while (accumulator_ + 1e-9 >= step) {
            if (lastFixedSteps_ == kMaxFixedSteps) {
                accumulator_ = 0;  // a long frame: drop the backlog rather than spiral
                break;
            }
            scene->fixedUpdate(float(step));
            accumulator_ -= step;
            ++lastFixedSteps_;
        }
        scene->update();
        scene->runCoroutines();
        scene->lateUpdate();
        if (hooks.render) hooks.render(*scene);
        scene->endOfFrame();
        scene->flushDestroyed();
    }
    // Comes last, when the old scene's phases are over; its leftover time must not reach the new
    // scene.
    if (SceneManager::applyPending()) accumulator_ = 0;
}

}  // namespace engine
