#pragma once
// Process-level requests from the game: quit, and the platform's back button.
#include <atomic>

namespace engine {

class Application {
  public:
    /// Asks the program to end after the current frame (the game's quit button).
    static void quit() { quit_.store(true, std::memory_order_release); }
    static bool quitRequested() { return quit_.load(std::memory_order_acquire); }
    /// Tests: forget an earlier request.
    static void resetQuit() { quit_.store(false, std::memory_order_release); }
    /// "android" on a phone build; "linux" here. Code that differs by platform asks this.
    static const char* platform() { return "linux"; }

  private:
    static inline std::atomic<bool> quit_{false};
};

}  // namespace engine
