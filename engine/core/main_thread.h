#pragma once
// Hand-over from worker threads to the game thread, and the count of work in flight outside it.
#include <atomic>
#include <functional>

namespace engine {

class MainThread {
  public:
    /// Any thread: queues `fn` to run on the game thread at the start of the next frame.
    static void post(std::function<void()> fn);
    /// Game thread: runs everything queued so far (the loop calls it once per frame).
    /// Returns the number of functions run.
    static int drain();
    /// Game thread: sleeps until something is posted or `timeoutSec` has passed (returns at once
    /// when the queue already holds work), then drains. A waiting frame so never spins.
    static int waitAndDrain(double timeoutSec);
    /// True on the thread that first called drain() (or markCurrent()).
    static bool isCurrent();
    static void markCurrent();
};

/// Work outside the game thread that the headless clock must wait for (HTTP requests in flight,
/// worker threads). While the count is above 0 a headless frame takes at least 1/60 s of wall time,
/// so game-time time-outs stay true to real network time.
class PendingWork {
  public:
    static void add() { count_.fetch_add(1, std::memory_order_acq_rel); }
    static void remove() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    static int count() { return count_.load(std::memory_order_acquire); }

    /// RAII token: counts one piece of work for its lifetime.
    class Token {
      public:
        Token() { add(); }
        ~Token() { remove(); }
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
    };

  private:
    static inline std::atomic<int> count_{0};
};

/// Local loads (pictures, sounds) started in a frame; a headless frame waits for all of them
/// before the next one begins, so what a scene sees after N frames never depends on speed.
class LocalLoads {
  public:
    static void add() { count_.fetch_add(1, std::memory_order_acq_rel); }
    static void remove() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    static int count() { return count_.load(std::memory_order_acquire); }

  private:
    static inline std::atomic<int> count_{0};
};

}  // namespace engine
