#pragma once
// Game clock. The loop advances it once per frame; everything else only reads it.
// Headless runs feed it a simulated frame time, so "realtime" is the engine's clock, not the
// wall clock: code that needs the machine's time uses std::chrono directly.
#include <cstdint>

namespace engine {

class Time {
  public:
    /// Scaled seconds of the current frame (0 while timeScale is 0).
    static float deltaTime() { return deltaTime_; }
    /// Unscaled seconds of the current frame.
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    /// Length of one physics step in game seconds; fixed steps run while game time advances.
    static constexpr float fixedDeltaTime() { return 0.02f; }
    /// Factor from real to game time; 0 freezes game time, fixed steps and game-time waits.
    static float timeScale() { return timeScale_; }
    static void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    /// Scaled game seconds since the current scene started.
    static double time() { return time_; }
    /// Unscaled seconds since the current scene started.
    static double unscaledTime() { return unscaledTime_; }
    /// Engine-clock seconds since the program started (simulated when headless).
    static double realtime() { return realtime_; }
    /// Frames since the program started.
    static uint64_t frameCount() { return frameCount_; }

    /// Loop-facing: starts a frame of `realDtSec` engine-clock seconds.
    static void beginFrame(double realDtSec);
    /// Loop-facing: a new scene starts its clock at 0 (time scale is kept, as a process value).
    static void resetSceneClock();
    /// Tests: back to the program-start state.
    static void resetAll();

  private:
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float timeScale_ = 1;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double realtime_ = 0;
    static inline uint64_t frameCount_ = 0;
};

}  // namespace engine
