#pragma once
// Process-level state: quit requests and whether the program is in the foreground.
#include <atomic>

namespace engine {

class Application {
  public:
    /// Asks the program to end after the current frame (the game's quit button).
    static void quit() { quit_.store(true, std::memory_order_release); }
    static bool quitRequested() { return quit_.load(std::memory_order_acquire); }
    /// Tests: forget an earlier request.
    static void resetQuit() { quit_.store(false, std::memory_order_release); }
    /// True while the program is in the background: its window lost the focus or was
    /// minimised (on a phone: another app is in front). The program sets it; the game is told
    /// through Component::onApplicationPause.
    static bool paused() { return paused_.load(std::memory_order_acquire); }
    /// Program-facing: records the state; true when it changed.
    static bool setPaused(bool paused) {
        return paused_.exchange(paused, std::memory_order_acq_rel) != paused;
    }
    /// "android" on a phone build; "linux" here. Code that differs by platform asks this.
    static const char* platform() { return "linux"; }

  private:
    static inline std::atomic<bool> quit_{false};
    static inline std::atomic<bool> paused_{false};
};

}  // namespace engine
