#pragma once
// One frame of the game loop, shared by the program and by tests that run scenes:
// hand-overs from workers, background scene build step, input, fixed steps, update,
// coroutines, late update, render, end-of-frame coroutines, removals, scene switch.
#include <functional>

namespace engine {

class Scene;

struct FrameHooks {
    /// After hand-overs, before the fixed steps: input polling and dispatch.
    std::function<void(Scene&)> input;
    /// After late update: drawing.
    std::function<void(Scene&)> render;
};

class FrameRunner {
  public:
    /// Most physics steps in one frame; a longer frame drops the rest of its time.
    static constexpr int kMaxFixedSteps = 5;

    /// Runs one frame of `realDtSec` engine-clock seconds on the active scene.
    void run(double realDtSec, const FrameHooks& hooks = {});
    /// Fixed steps run in the last frame.
    int lastFixedSteps() const { return lastFixedSteps_; }

  private:
    double accumulator_ = 0;
    int lastFixedSteps_ = 0;
};

}  // namespace engine
