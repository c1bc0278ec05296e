/*
 * Advances and resets the static clock: at timeScale 0.5, a 0.02 s frame adds 0.01 to time_ but
 * 0.02 to unscaledTime_ and realtime_.
 */
#include "engine/core/time.h"

namespace engine {

void Time::beginFrame(double realDtSec) {
    unscaledDeltaTime_ = float(realDtSec);
    deltaTime_ = float(realDtSec * timeScale_);
    time_ += double(deltaTime_);
    unscaledTime_ += realDtSec;
    realtime_ += realDtSec;
    ++frameCount_;
}

void Time::resetSceneClock() {
    time_ = 0;
    unscaledTime_ = 0;
}

void Time::resetAll() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    time_ = unscaledTime_ = realtime_ = 0;
    frameCount_ = 0;
}

}  // namespace engine
