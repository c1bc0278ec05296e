/*
 * Runs nested step sequences as chains of coroutine frames, where an entry's leaf is the step to
 * resume next. Awaiting a child moves the leaf down and the child's end moves it back up, so a
 * tick looks at one wait per entry. A suspending step stores its wait in its own promise, where
 * tick() and tickEndOfFrame() read it. Stopping only marks entries dead; sweep() frees them once
 * running_ is back at zero, so a coroutine can stop itself without losing the frame it runs in.
 */
#include "engine/core/coroutine.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // Back to the awaiting parent: it becomes the innermost running step again.
        if (p.entry)
            p.entry->leaf =
                std::coroutine_handle<promise_type>::from_address(p.continuation.address());
        // The returned handle is resumed in place of the child, so the parent goes on in the same
        // tick. Its await_resume() then rethrows an exception the child kept.
        return p.continuation;
    }
    // A root has nobody to go back to: control returns to the caller of leaf.resume(), and
    // finishIfDone() finds the root done.
    return std::noop_coroutine();
}

void Task::promise_type::setWait(const WaitAwaiter& a) {
    wait.kind = a.kind;
    // Lets ready() refuse to resume the step in this same frame.
    wait.suspendFrame = Time::frameCount();
    wait.predicate = a.predicate;
    switch (a.kind) {
        case WaitKind::GameTime:
            // The deadline is absolute: wait(0.5) at game time 10 stores 10.5.
            wait.until = Time::time() + a.seconds;
            break;
        case WaitKind::Realtime:
            wait.until = Time::realtime() + a.seconds;
            break;
        default:
            wait.until = 0;
            break;
    }
}

std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
    auto& child = h_.promise();
    child.continuation = parent;
    // Handing the entry on at each level lets a task at any depth update the same leaf.
    child.entry = parent.promise().entry;
    // Must be set before the child runs, because the child may suspend and the next tick has to
    // find its wait, not the parent's.
    if (child.entry) child.entry->leaf = h_;
    return h_;
}

CoroutineScheduler::~CoroutineScheduler() {
    // Frames are destroyed root first; a root's frame owns the Tasks it awaits.
    entries_.clear();
}

CoroutineId CoroutineScheduler::start(Component* owner, Task task, bool survivesDeactivate) {
    if (!task.valid()) return 0;
    auto e = std::make_unique<CoroutineEntry>();
    e->id = nextId_++;
    e->owner = owner;
    // The weak token tells later whether the owner still exists without touching the pointer.
    if (owner) e->ownerLife = owner->lifeToken();
    e->root = std::move(task);
    e->leaf = e->root.handle();
    e->leaf.promise().entry = e.get();
    e->survivesDeactivate = survivesDeactivate;
    // The entry lives on the heap, so this pointer and the promise's stay good when the first step
    // starts other coroutines and entries_ grows.
    CoroutineEntry* raw = e.get();
    entries_.push_back(std::move(e));
    resume(*raw);
    // resume() marks a finished entry dead but does not sweep, so raw is still valid here, and a
    // task that ran straight to its end also returns its id.
    return raw->id;
}

void CoroutineScheduler::stop(CoroutineId id) {
    for (auto& e : entries_)
        if (e->id == id) e->dead = true;
    // From inside a running step only the mark is set; the entry stays in place for a later sweep.
    if (running_ == 0) sweep();
}

void CoroutineScheduler::stopAll(const Component* owner, bool onlyDeactivatable) {
    for (auto& e : entries_)
        if (e->owner == owner && !(onlyDeactivatable && e->survivesDeactivate)) e->dead = true;
    if (running_ == 0) sweep();
}

bool CoroutineScheduler::ready(const WaitState& w) const {
    // Nothing resumes in the frame it suspended in; the epsilon keeps 1/60 s steps from
    // missing a wait by a rounding error.
    if (w.kind != WaitKind::None && w.kind != WaitKind::EndOfFrame &&
        Time::frameCount() <= w.suspendFrame)
        return false;
    switch (w.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::GameTime:
            // With until at 0.5, a clock of 0.4999999 already counts as due.
            return Time::time() + 1e-6 >= w.until;
        case WaitKind::Realtime:
            return Time::realtime() + 1e-6 >= w.until;
        case WaitKind::Until:
            return w.predicate && w.predicate();
        case WaitKind::NextFrame:
            return true;
        case WaitKind::EndOfFrame:
            // These are resumed by tickEndOfFrame() alone, which tests the kind itself.
            return false;
    }
    return false;
}

void CoroutineScheduler::resume(CoroutineEntry& e) {
    // The old wait is over; the step writes a new one if it suspends again.
    e.leaf.promise().wait = WaitState{};
    // A count, not a flag, because a step may start another coroutine, which runs nested inside
    // this one.
    ++running_;
    e.leaf.resume();
    --running_;
    finishIfDone(e);
}

void CoroutineScheduler::finishIfDone(CoroutineEntry& e) {
    // The root decides, not the leaf: a child's end only hands control to its parent, and its
    // exception gets here only if no parent catches it.
    if (!e.root.done()) return;
    auto ex = e.root.handle().promise().exception;
    if (ex) {
        std::string who = "(no owner)";
        if (e.owner && !e.ownerLife.expired()) who = e.owner->gameObject().name;
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& err) {
            log::error("coroutine of " + who + " failed: " + err.what());
        } catch (...) {
            log::error("coroutine of " + who + " failed with an unknown exception");
        }
    }
    e.dead = true;
}

void CoroutineScheduler::tick() {
    // Coroutines started during this pass were already run up to their first wait.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        // Indexing survives a reallocation of entries_ during the pass, and the reference is to
        // the heap entry, which no sweep frees meanwhile.
        CoroutineEntry& e = *entries_[i];
        if (e.dead) continue;
        if (e.owner && (e.ownerLife.expired() || e.owner->isDestroyed())) {
            e.dead = true;
            continue;
        }
        // A step may await a predicate that itself stops coroutines; re-check after it.
        bool go = false;
        {
            // Raised so that a stop() inside the predicate only marks entries and cannot free e.
            ++running_;
            go = ready(e.leaf.promise().wait);
            --running_;
        }
        if (go && !e.dead) resume(e);
    }
    sweep();
}

void CoroutineScheduler::tickEndOfFrame() {
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        CoroutineEntry& e = *entries_[i];
        // A wait for the end of the frame made during tick() is met in the same frame. One made
        // again in this pass waits for the next pass, since each entry is visited once.
        if (e.dead || e.leaf.promise().wait.kind != WaitKind::EndOfFrame) continue;
        if (e.owner && (e.ownerLife.expired() || e.owner->isDestroyed())) {
            e.dead = true;
            continue;
        }
        resume(e);
    }
    sweep();
}

void CoroutineScheduler::sweep() {
    if (running_ > 0) return;
    // Move the dead out first: destroying a frame may run destructors that start or stop
    // other coroutines.
    std::vector<std::unique_ptr<CoroutineEntry>> dead;
    // Stable, so the survivors keep the order in which they are resumed.
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [](const auto& e) { return !e->dead; });
    for (auto d = it; d != entries_.end(); ++d) dead.push_back(std::move(*d));
    // The moved-out slots are null and must be gone before any destructor below walks entries_.
    entries_.erase(it, entries_.end());
    dead.clear();
}

size_t CoroutineScheduler::count() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e->dead) ++n;
    return n;
}

size_t CoroutineScheduler::countFor(const Component* owner) const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e->dead && e->owner == owner) ++n;
    return n;
}

}  // namespace engine
