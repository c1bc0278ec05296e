/*
 * Passes functions from any thread to the one that drains them, through a queue guarded by gMutex.
 */
#include "engine/core/main_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {
std::mutex gMutex;
std::condition_variable gPosted;
std::vector<std::function<void()>> gQueue;
std::thread::id gMainId;
bool gMainSet = false;
}  // namespace

void MainThread::post(std::function<void()> fn) {
    {
        std::lock_guard lock(gMutex);
        gQueue.push_back(std::move(fn));
    }
    gPosted.notify_one();
}

int MainThread::waitAndDrain(double timeoutSec) {
    {
        std::unique_lock lock(gMutex);
        // The predicate also covers spurious wake-ups. The block ends before drain(), which locks
        // the same non-recursive mutex.
        gPosted.wait_for(lock, std::chrono::duration<double>(timeoutSec),
                         [] { return !gQueue.empty(); });
    }
    return drain();
}

int MainThread::drain() {
    if (!gMainSet) markCurrent();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(gMutex);
        // Taking the whole queue lets the functions run unlocked, so they may call post()
        // themselves; what they add waits for the next drain.
        batch.swap(gQueue);
    }
    for (auto& fn : batch) fn();
    return int(batch.size());
}

bool MainThread::isCurrent() {
    return gMainSet && std::this_thread::get_id() == gMainId;
}

void MainThread::markCurrent() {
    gMainId = std::this_thread::get_id();
    gMainSet = true;
}

}  // namespace engine
