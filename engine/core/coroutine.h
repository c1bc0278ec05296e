#pragma once
// Timed step sequences: C++20 coroutines owned by a behaviour and run by its scene's scheduler.
//
//   Task blink(Button& b) {
//       co_await wait(0.5);          // game time: frozen while timeScale is 0
//       co_await waitRealtime(1);    // engine clock: runs under timeScale 0
//       co_await waitUntil([&] { return b.interactable; });
//       co_await request;            // anything with isDone(), polled once per frame
//       co_await otherTask();        // a sub-sequence; it dies with its parent
//   }
//
// A suspended step never resumes in the frame it suspended in (except endOfFrame()).
// Destroying the owner, deactivating its object or switching the scene destroys its
// coroutines; an exception inside one is logged with the owner's name and stops only that one.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
struct CoroutineEntry;

enum class WaitKind { None, GameTime, Realtime, Until, NextFrame, EndOfFrame };

/// What a suspended coroutine waits for.
struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;                 // game or engine-clock seconds
    uint64_t suspendFrame = 0;        // frame in which it suspended
    std::function<bool()> predicate;  // for Until
};

template <class T>
concept PollDone = requires(const T& t) {
    { t.isDone() } -> std::convertible_to<bool>;
};
template <class T>
concept PointerToPollDone = requires(const T& t) {
    { t->isDone() } -> std::convertible_to<bool>;
};

/// An awaiter made by wait(), waitRealtime(), waitUntil(), nextFrame(), endOfFrame().
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        h.promise().setWait(*this);
    }
    void await_resume() const noexcept {}
};

/// A coroutine. Lazily started: it runs when a behaviour starts it or another Task awaits it.
class [[nodiscard]] Task {
  public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr exception;
        std::coroutine_handle<> continuation;
        CoroutineEntry* entry = nullptr;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
        void setWait(const WaitAwaiter& a);

        WaitAwaiter await_transform(WaitAwaiter a) { return a; }
        Task&& await_transform(Task&& t) { return std::move(t); }
        template <PollDone T>
        WaitAwaiter await_transform(T& obj) {
            return WaitAwaiter{WaitKind::Until, 0, [p = &obj] { return bool(p->isDone()); }};
        }
        template <PointerToPollDone T>
        requires(!PollDone<T>) WaitAwaiter await_transform(T ptr) {
            // The pointer (often a shared_ptr) is kept alive by the predicate.
            return WaitAwaiter{WaitKind::Until, 0,
                               [p = std::move(ptr)] { return bool(p->isDone()); }};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a Task from another Task runs it as a sub-sequence.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() {
        if (h_ && h_.promise().exception) std::rethrow_exception(h_.promise().exception);
    }

  private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

/// Waits `seconds` of game time (scaled; frozen while timeScale is 0).
inline WaitAwaiter wait(double seconds) {
    return {WaitKind::GameTime, seconds, {}};
}
/// Waits `seconds` on the engine clock, whatever the time scale.
inline WaitAwaiter waitRealtime(double seconds) {
    return {WaitKind::Realtime, seconds, {}};
}
/// Resumes in the first later frame in which `pred` returns true (tested once per frame).
inline WaitAwaiter waitUntil(std::function<bool()> pred) {
    return {WaitKind::Until, 0, std::move(pred)};
}
/// Resumes in the next frame.
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
/// Resumes at the end of this frame, after rendering.
inline WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}

/// One running coroutine: its root task, its innermost running step, and its owner.
struct CoroutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::weak_ptr<char> ownerLife;
    Task root;
    std::coroutine_handle<Task::promise_type> leaf;
    bool dead = false;
    bool survivesDeactivate = false;  // delayed calls keep running on hidden objects
};

/// Identifies a started coroutine for stopCoroutine(). 0 means none.
using CoroutineId = uint64_t;

/// Runs the coroutines of one scene. Owned by the scene, destroyed with it.
class CoroutineScheduler {
  public:
    CoroutineScheduler() = default;
    ~CoroutineScheduler();
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;

    /// Starts `task` for `owner` and runs it at once up to its first suspension.
    CoroutineId start(Component* owner, Task task, bool survivesDeactivate = false);
    void stop(CoroutineId id);
    /// Stops every coroutine of `owner` (all, or only those that die with deactivation).
    void stopAll(const Component* owner, bool onlyDeactivatable = false);
    /// Resumes every coroutine whose wait is over (once per frame, after update).
    void tick();
    /// Resumes the coroutines waiting for the end of the frame.
    void tickEndOfFrame();
    /// Frees the frames of stopped coroutines (never while one is running).
    void sweep();
    size_t count() const;
    size_t countFor(const Component* owner) const;

  private:
    bool ready(const WaitState& w) const;
    void resume(CoroutineEntry& e);
    void finishIfDone(CoroutineEntry& e);
    std::vector<std::unique_ptr<CoroutineEntry>> entries_;
    uint64_t nextId_ = 1;
    int running_ = 0;
};

}  // namespace engine
